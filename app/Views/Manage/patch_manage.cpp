/*
 * Builds a static page once, in its constructor: a bordered upper panel stacks the control row, a
 * header row and the scrolling list, and a second bordered panel sits below it. The private get...
 * methods each return a new widget without a parent, which the caller has to put in a layout
 * straight away so that Qt's parent chain owns it. Widths and heights are fractions of the design
 * size and pass through the VXScaled helpers. The pointers kept in fields only serve the
 * accessors.
 */
#include "Views/Manage/patch_manage.h"

#include "Widgets/settings_rows/global_widges.h"
#include "Widgets/searchBar/search_bar.h"
#include "res/VXArtwork.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QColor kBorder(0xFF333333u);
const QColor kText(0xFFCCCCCCu);

// A panel with a thin border.
class BorderedPanel : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(kBorder, 1));
        // A pen of width 1 is centred on its path, so half of it would fall outside the widget
        // without this inset. For a panel 100 wide the path runs from 0.5 to 99.5 and the stroke
        // covers 0 to 100.
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

class Line : public QWidget {
public:
    Line() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kBorder); }
};

// An icon button that does nothing.
class IconButton : public QWidget {
public:
    explicit IconButton(QString picture) : _picture(std::move(picture))
    {
        VXScaled::fixedSize(this, 40, 40);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The picture fills 60% of the shorter side and is centred: in a 40 x 40 button it is 24
        // wide, with 8 free on each side.
        const double s = std::min(width(), height()) * 0.6;
        VXArtwork::paint(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), _picture, kText);
    }

private:
    QString _picture;
};

// A text of the page; `fraction` of the design width (0: as wide as it needs).
VXText* text(const QString& content, double px, double fraction, QColor colour = kText)
{
    auto* t = new VXText(content);
    VXScaled::font(t, px);
    t->setColor(colour);
    // The fraction counts against the whole design width, not the panel, so callers multiply by
    // the panel's own 0.95: 0.95 * 0.10 is a tenth of the panel.
    if (fraction > 0)
        VXScaled::fixedWidth(t, fraction * VXSize::designWidth);
    return t;
}

} // namespace

PatchManage::PatchManage(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    VXScaled::spacing(column, 10);
    const double width = 0.95 * VXSize::designWidth;

    auto* upper = new BorderedPanel;
    VXScaled::fixedWidth(upper, width);
    auto* inner = new QVBoxLayout(upper);
    // The widget is stored and handed to the layout in one step; the field does not own it.
    inner->addWidget(_controls = getControllerWidget());
    inner->addWidget(new Line);
    auto* header = new QHBoxLayout;
    header->addWidget(text(QStringLiteral("NO."), VXFonts::font_25, 0.95 * 0.10));
    header->addWidget(text(QStringLiteral("Name"), VXFonts::font_25, 0.95 * 0.15));
    VXDownboxConfig box;
    box.title = QStringLiteral("123");
    box.fieldWidth = 150;
    box.texts = {QStringLiteral("123"), QStringLiteral("123")};
    box.selectedIndex = 0;
    // A choice in the box ends in this empty callback and changes nothing else on the page.
    box.onChanged = [](int) {};
    header->addWidget(new VXDownboxRow(box));
    header->addWidget(text(QStringLiteral("Note"), VXFonts::font_25, 0));
    inner->addLayout(header);
    inner->addWidget(new Line);
    inner->addWidget(_list = getListView());
    column->addWidget(upper, 0, Qt::AlignHCenter);

    _lower = new BorderedPanel;
    VXScaled::fixedSize(_lower, width, 0.20 * VXSize::designHeight);
    column->addWidget(_lower, 0, Qt::AlignHCenter);
    // Takes up the spare height, so both panels stay at the top when the page is taller than they
    // are.
    column->addStretch(1);
}

QWidget* PatchManage::getControllerWidget()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->addWidget(text(QStringLiteral("Device"), VXFonts::font_30, 0.95 * 0.20));
    auto* search = new SearchBarWidget([](const QString&) {}, [] {});
    VXScaled::fixedSize(search, 0.95 * 0.45 * VXSize::designWidth, 50);
    layout->addWidget(search);
    for (const char* picture : {"assets/image/pop_icon_import.png", "assets/image/pop_icon_export.png",
                                "assets/image/pop_icon_delete.png"})
        layout->addWidget(new IconButton(QString::fromLatin1(picture)));
    layout->addStretch(1);
    return row;
}

QWidget* PatchManage::getListView()
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The height is fixed, so rows that do not fit scroll instead of making the panel taller.
    VXScaled::fixedHeight(scroll, 0.40 * VXSize::designHeight);
    auto* body = new QWidget;
    auto* rows = new QVBoxLayout(body);
    for (int i = 0; i < kRowCount; ++i)
        rows->addWidget(getListCell());
    // The rows are in the body's layout before the scroll area takes the body over, as QScrollArea
    // expects.
    scroll->setWidget(body);
    // Lets the body follow the viewport's width; otherwise it would stay at its size hint.
    scroll->setWidgetResizable(true);
    return scroll;
}

QWidget* PatchManage::getListCell()
{
    auto* cell = new QWidget;
    auto* row = new QHBoxLayout(cell);
    row->addWidget(text(QStringLiteral("P01-1"), VXFonts::font_14, 0.95 * 0.10));
    row->addWidget(text(QStringLiteral("name"), VXFonts::font_14, 0.95 * 0.20));
    row->addWidget(text(QStringLiteral("category"), VXFonts::font_14, 0.95 * 0.15));
    row->addWidget(text(QStringLiteral("note"), VXFonts::font_14, 0.95 * 0.10, QColor(0xFF666666u)));
    // The four columns take 10 + 20 + 15 + 10 = 55% of the panel's width. The stretch absorbs the
    // rest and keeps them packed at the left.
    row->addStretch(1);
    return cell;
}
