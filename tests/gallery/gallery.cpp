/*
 * Keeps the list of registered pages and builds the surface that shows one page at a time. For a
 * page, reset() must run first, since the canvas and grid are null until then; the page's build
 * function follows, placing controls through add() and queuing later work in _afterShow, and
 * runAfterShow() comes last, once the page is laid out. Cells flow left to right, tracked by _row
 * and _column, and callbacks from logger() write to the one status label, so a new report replaces
 * the last.
 */
#include "gallery.h"

#include "res/font.h"
#include "vx_components_package/vx_button.h"
#include "vx_components_package/vx_size.h"

#include <QGridLayout>
#include <QVBoxLayout>

// A function-local static is created on first use, so registrars in other source files can add
// pages during static initialisation, whatever order those files are initialised in.
std::vector<GalleryPage>& galleryPages()
{
    static std::vector<GalleryPage> pages;
    return pages;
}

namespace {
QLabel* makeLabel(QWidget* parent, double px, const QColor& colour)
{
    auto* l = new QLabel(parent);
    l->setFont(VXFonts::font(px));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    return l;
}
} // namespace

GalleryStage::GalleryStage(QWidget* window) : _window(window), _host(std::make_unique<VXOverlayHost>(window))
{
    VXOverlayHost::setCurrent(_host.get());
    _title = makeLabel(window, 20, QColor(0xF4, 0xB7, 0x55));
    // The stage is laid out in design points too: the window keeps its size while the gallery runs.
    _title->setGeometry(VXSize::w(24), VXSize::h(10), VXSize::w(1252), VXSize::h(30));
    _status = makeLabel(window, 13, QColor(0x99, 0x99, 0x99));
    _status->setGeometry(VXSize::w(24), window->height() - VXSize::h(28), VXSize::w(1252), VXSize::h(22));
}

void GalleryStage::reset(const QString& title)
{
    for (const auto& layer : _host->layers())
        layer->close();
    // The grid, cells and controls are children of the canvas and go with it. On the first call
    // the pointer is null and delete does nothing.
    delete _canvas;
    _afterShow.clear();
    _row = _column = 0;
    _columns = 4;
    _cellWidth = 300;
    _title->setText(title);
    _status->setText(QStringLiteral("—"));
    _canvas = new QWidget(_window);
    // At scale 1 in a 740 high window the canvas is 656 high and ends at 704, 8 above the status
    // line at 712.
    _canvas->setGeometry(VXSize::w(24), VXSize::h(48), VXSize::w(1252), _window->height() - VXSize::h(84));
    _grid = new QGridLayout(_canvas);
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setHorizontalSpacing(VXSize::w(16));
    _grid->setVerticalSpacing(VXSize::h(14));
    _grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    _canvas->show();
}

void GalleryStage::setColumns(int columns, int cellWidth)
{
    _columns = std::max(1, columns);
    _cellWidth = cellWidth;
}

void GalleryStage::newRow()
{
    // Does nothing at the start of a row, so a call right after add() has filled a row doesn't
    // skip one.
    if (_column > 0) {
        _column = 0;
        ++_row;
    }
}

QWidget* GalleryStage::add(const QString& caption, QWidget* control)
{
    auto* cell = new QWidget(_canvas);
    cell->setFixedWidth(VXSize::w(_cellWidth));
    auto* box = new QVBoxLayout(cell);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(VXSize::h(4));
    auto* label = makeLabel(cell, 11, QColor(0x77, 0x77, 0x77));
    label->setText(caption);
    box->addWidget(label);
    // The cell becomes the owner, so a control made without a parent is deleted with the canvas.
    control->setParent(cell);
    box->addWidget(control, 0, Qt::AlignLeft | Qt::AlignTop);
    _grid->addWidget(cell, _row, _column, Qt::AlignTop | Qt::AlignLeft);
    cell->show();
    // With 4 columns the fourth control raises _column to 4, which wraps to column 0 of the next
    // row.
    if (++_column >= _columns) {
        _column = 0;
        ++_row;
    }
    return control;
}

void GalleryStage::opener(const QString& caption, std::function<void()> open)
{
    // The button must get its copy before the next line moves the original away.
    add(caption, new ConfirmButton(180, caption, open));
    afterShow(std::move(open));
}

void GalleryStage::log(const QString& what) { _status->setText(QStringLiteral("last report: ") + what); }

std::function<void()> GalleryStage::logger(const QString& what)
{
    // Holds the stage by pointer, so the callback must not run once the stage is gone.
    return [this, what] { log(what); };
}

void GalleryStage::runAfterShow()
{
    // The list is moved out first, so an action that calls afterShow() can't disturb the loop;
    // what it adds is not run by this call.
    auto actions = std::move(_afterShow);
    _afterShow.clear();
    for (auto& a : actions)
        a();
}
