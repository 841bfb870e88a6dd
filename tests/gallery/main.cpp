// vx_gallery [--lang en|zh] [--size WxH] [--shot DIR] [--page ID] [--list]
//   --lang   language of the texts (default en)
//   --size   the window's size (default the 1300 x 740 design size; the kit scales to it)
//   --shot   writes DIR/<page>.png for every page (or the one --page names) and exits
//   --page   starts at (or shoots only) this page
//   --list   prints the page ids
// Without --shot the window stays open: Page Down / Page Up step through the pages.
#include "gallery.h"

#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_size.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QKeyEvent>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Runs the event loop by hand for up to five rounds of at most about 20 ms. One round may not do,
// because handling an event can post others, such as a layout request after a show.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// Holds the current page index and turns pages, both for the screenshot loop, which calls show()
// directly, and for the keys, which arrive through the event filter.
class PageStepper : public QObject {
public:
    PageStepper(GalleryStage& stage, int start) : _stage(stage), _index(start) {}
    // The order matters: reset() makes the canvas that the page builds into, and settle() lays the
    // page out before the queued actions open dialogs over it.
    void show(int index)
    {
        auto& pages = galleryPages();
        // Wraps at both ends: with 30 pages, -1 becomes 29 and 30 becomes 0. The list must hold at
        // least one page, or the remainder divides by zero.
        _index = (index + int(pages.size())) % int(pages.size());
        const auto& page = pages[_index];
        _stage.reset(QStringLiteral("%1  (%2/%3, PgUp/PgDn)").arg(page.title).arg(_index + 1).arg(pages.size()));
        page.build(_stage);
        settle();
        _stage.runAfterShow();
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Returning true consumes the two paging keys; other events pass on to the window
        // untouched.
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_PageDown) {
                show(_index + 1);
                return true;
            }
            if (key == Qt::Key_PageUp) {
                show(_index - 1);
                return true;
            }
        }
        return false;
    }

private:
    GalleryStage& _stage;
    int _index;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vx_gallery"));
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("lang"), QStringLiteral("en or zh"), QStringLiteral("lang"), QStringLiteral("en")});
    parser.addOption({QStringLiteral("size"), QStringLiteral("window size, default 1300x740"), QStringLiteral("WxH"),
                      QStringLiteral("1300x740")});
    parser.addOption({QStringLiteral("shot"), QStringLiteral("write PNGs into DIR"), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("page"), QStringLiteral("one page id"), QStringLiteral("id")});
    parser.addOption({QStringLiteral("list"), QStringLiteral("print the page ids")});
    parser.process(app);

    auto& pages = galleryPages();
    // Registration order across source files is not fixed, so sorting by id gives the same order
    // on each run. It must come before a start index is taken from the list.
    std::sort(pages.begin(), pages.end(), [](const GalleryPage& a, const GalleryPage& b) { return a.id < b.id; });
    if (parser.isSet(QStringLiteral("list"))) {
        QTextStream out(stdout);
        for (const auto& p : pages)
            out << p.id << '\n';
        return 0;
    }

    // Language, colour and fonts are set before the first widget, since labels take their font
    // when made and pages translate their texts while they build.
    VXLocalizations::sharedInstance().setLocale(VXLocalizations::localeForLanguage(parser.value(QStringLiteral("lang"))));
    VXColors::setAppMainColor(VXColors::defaultAppMain);
    VXFonts::setAllFont();

    QWidget window;
    window.setObjectName(QStringLiteral("galleryWindow"));
    window.setWindowTitle(QStringLiteral("QX-720 UI kit gallery"));
    const QStringList size = parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
    // "1600x900" gives two parts and is used. "1600" gives one part and so an invalid size, and
    // "axb" parses to 0 x 0, which counts as empty; both fall back to 1300 x 740 below.
    const QSize windowSize = size.size() == 2 ? QSize(size[0].toInt(), size[1].toInt()) : QSize();
    window.setFixedSize(windowSize.isValid() && !windowSize.isEmpty() ? windowSize : QSize(1300, 740));
    window.setAutoFillBackground(true);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, QColor(0x12, 0x12, 0x13));
    window.setPalette(pal);
    // Comes after the window's size is fixed and before the font and the stage are made, because
    // the stage's constructor turns design points into pixels just once, for its title and status
    // line.
    VXSize::follow(&window);
    QApplication::setFont(VXFonts::font(14)); // at the window's scale
    GalleryStage stage(&window);

    int start = 0;
    const QString only = parser.value(QStringLiteral("page"));
    if (!only.isEmpty()) {
        const auto it = std::find_if(pages.begin(), pages.end(), [&](const GalleryPage& p) { return p.id == only; });
        if (it == pages.end()) {
            // Exit code 2 means an unknown page or a directory that can't be made; 1 means an
            // image that couldn't be written.
            std::fprintf(stderr, "no page %s (see --list)\n", qPrintable(only));
            return 2;
        }
        start = int(it - pages.begin());
    }

    PageStepper stepper(stage, start);
    window.show();
    settle();

    if (parser.isSet(QStringLiteral("shot"))) {
        // A grab taken shortly after a dialog opens should show it in its final state, not part of
        // the way through an animation.
        VXOverlayHost::setAnimationsEnabled(false);
        const QString dir = parser.value(QStringLiteral("shot"));
        if (!QDir().mkpath(dir)) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(dir));
            return 2;
        }
        for (int i = 0; i < int(pages.size()); ++i) {
            if (!only.isEmpty() && i != start)
                continue;
            stepper.show(i);
            // show() settles before it runs the queued actions, so what those have opened needs a
            // further round before the grab.
            settle();
            const QString file = QDir(dir).filePath(pages[i].id + QStringLiteral(".png"));
            // grab() paints the window and its child widgets. The first failed save ends the run,
            // and images already written stay.
            if (!window.grab().save(file)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                return 1;
            }
        }
        return 0;
    }

    // Installed for interactive use only. The stepper lives on the stack of main(), which exec()
    // holds until the application quits.
    window.installEventFilter(&stepper);
    stepper.show(start);
    return app.exec();
}
