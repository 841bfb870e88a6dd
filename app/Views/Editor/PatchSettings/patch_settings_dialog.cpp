/*
 * Shows the patch settings dialog as a row of tabs over a stack of pages, with the title and the
 * close picture painted around them. Clicks and slider moves go from the list, row, cell and
 * slider widgets through callbacks straight to the controller, which the dialog owns. Its
 * changed() signal leads back to refreshPages(), where each page reads the patch and the selection
 * again and hands plain values to its widgets. When the tab set differs, rebuildTabs() keeps the
 * pages whose tab stays and builds or deletes the others. Pictures are looked up by path, so
 * drawings for missing ones are registered before the first paint.
 */
#include "Views/Editor/PatchSettings/patch_settings_dialog.h"

#include "Views/Editor/border/vx_border.h"
#include "Widgets/common/vx_scroll_style.h"
#include "Widgets/dropdown/dropdown_search.h"
#include "Widgets/slider/vx_slider_app.h"
#include "model/VXCompatible.h"
#include "model/VXConnectedDevice.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "res/VXArtwork.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_underline_list_tile.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace VXPatchSettings;

namespace {

const QColor kGreyText = vxArgb(0xFFCCCCCC);
const QColor kFrameGrey = vxArgb(0xFF666666);
const QColor kDark = vxArgb(0xFF333333);

// The category is put in lower case, so "AMP" gives a path ending in "icon_amp.png".
// ensureEffectIcon() registers its drawing under this same path and toRow() stores it in the row,
// so the two must go on sharing this function.
QString effectIconPath(const QString& category)
{
    return QStringLiteral("assets/image/ext_setting/patch setting_effect_icon_") + category.toLower() + QStringLiteral(".png");
}

const QString kInputLevelIcon = QStringLiteral("assets/image/ext_setting/patch settings_icon_input_level.png");
const QString kVolumeIcon = QStringLiteral("assets/image/Edit-Tool/edit_icon_volume.png");
const QString kTempoIcon = QStringLiteral("assets/image/Edit-Tool/edit_icon_tempo.png");
const QString kOptionBg = QStringLiteral("assets/image/Button/prst_settings_bg_option.png");
const QString kCloseImage = QStringLiteral("assets/image/Button/btn_close window.png");
const QString kDropDownImage = QStringLiteral("assets/image/global/global_settings_icon_global_eq_drop_down.png");

// Our drawings for the pictures this dialog names, unless the artwork already has one.
void drawIfMissing(const QString& path, VXArtwork::Painter painter)
{
    // A path that already resolves to something other than the placeholder is left alone, so a
    // supplied picture wins over the drawing.
    if (VXArtwork::kind(path) == VXArtwork::Kind::Placeholder)
        VXArtwork::registerPainter(path, std::move(painter));
}

// Both the dialog and VXTargetList call this from their constructors, so a list built without the
// dialog still has its entry background. The flag makes later calls cost nothing; it has no lock,
// as widgets are built on the GUI thread only.
void ensureArtwork()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Plain white, because VXTargetList passes the wanted colour as a tint when it paints this
    // picture.
    drawIfMissing(kOptionBg, [](QPainter& p, const QRectF& r) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(r, VXSize::sr(10), VXSize::sr(10));
    });
    drawIfMissing(kCloseImage, [](QPainter& p, const QRectF& r) {
        const double one = VXSize::sr(1);
        const QRectF c = r.adjusted(one, one, -one, -one);
        p.setPen(QPen(vxArgb(0xFF999999), VXSize::sr(1.5)));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c);
        // Each arm of the cross stays 32 % away from the circle's edges. For the 24 px button at
        // scale 1 the circle is 22 px wide, so the cross runs from about 7 to 15 px inside it.
        const double m = c.width() * 0.32;
        p.drawLine(QPointF(c.left() + m, c.top() + m), QPointF(c.right() - m, c.bottom() - m));
        p.drawLine(QPointF(c.right() - m, c.top() + m), QPointF(c.left() + m, c.bottom() - m));
    });
    drawIfMissing(kDropDownImage, [](QPainter& p, const QRectF& r) {
        QPainterPath s;
        s.moveTo(r.left() + r.width() * 0.2, r.top() + r.height() * 0.35);
        s.lineTo(r.center().x(), r.top() + r.height() * 0.68);
        s.lineTo(r.right() - r.width() * 0.2, r.top() + r.height() * 0.35);
        p.setPen(QPen(Qt::white, VXSize::sr(1.6), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(s);
    });
    drawIfMissing(kInputLevelIcon, [](QPainter& p, const QRectF& r) {
        p.setPen(Qt::NoPen);
        p.setBrush(vxArgb(0xFFCCCCCC));
        // A bar is a seventh of the width. The four bars start at 0.5, 2.2, 3.9 and 5.6 bar
        // widths, so the last ends at 6.6 of 7. Their heights are 30, 50, 70 and 90 % of the
        // picture, and with the 10 % lift from the bottom the tallest one just touches the top.
        const double w = r.width() / 7;
        for (int i = 0; i < 4; ++i) {
            const double h = r.height() * (0.3 + 0.2 * i);
            p.drawRoundedRect(QRectF(r.left() + w * (0.5 + 1.7 * i), r.bottom() - h - r.height() * 0.1, w, h),
                              VXSize::sr(1), VXSize::sr(1));
        }
    });
    drawIfMissing(kVolumeIcon, [](QPainter& p, const QRectF& r) {
        QPainterPath s;
        s.moveTo(r.left() + r.width() * 0.15, r.top() + r.height() * 0.38);
        s.lineTo(r.left() + r.width() * 0.35, r.top() + r.height() * 0.38);
        s.lineTo(r.left() + r.width() * 0.58, r.top() + r.height() * 0.15);
        s.lineTo(r.left() + r.width() * 0.58, r.top() + r.height() * 0.85);
        s.lineTo(r.left() + r.width() * 0.35, r.top() + r.height() * 0.62);
        s.lineTo(r.left() + r.width() * 0.15, r.top() + r.height() * 0.62);
        s.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(vxArgb(0xFFCCCCCC));
        p.drawPath(s);
        p.setPen(QPen(vxArgb(0xFFCCCCCC), VXSize::sr(1.5)));
        p.setBrush(Qt::NoBrush);
        // QPainter counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
        // Starting at -60 degrees and sweeping 120 gives a sound wave centred on the right side of
        // the speaker.
        p.drawArc(QRectF(r.left() + r.width() * 0.45, r.top() + r.height() * 0.3, r.width() * 0.35, r.height() * 0.4),
                  -60 * 16, 120 * 16);
    });
    drawIfMissing(kTempoIcon, [](QPainter& p, const QRectF& r) {
        QPainterPath s;
        s.moveTo(r.left() + r.width() * 0.4, r.top() + r.height() * 0.12);
        s.lineTo(r.left() + r.width() * 0.6, r.top() + r.height() * 0.12);
        s.lineTo(r.left() + r.width() * 0.82, r.bottom() - r.height() * 0.12);
        s.lineTo(r.left() + r.width() * 0.18, r.bottom() - r.height() * 0.12);
        s.closeSubpath();
        p.setPen(QPen(vxArgb(0xFFCCCCCC), VXSize::sr(1.5)));
        p.setBrush(Qt::NoBrush);
        p.drawPath(s);
        p.drawLine(QPointF(r.center().x(), r.bottom() - r.height() * 0.25),
                   QPointF(r.left() + r.width() * 0.72, r.top() + r.height() * 0.28));
    });
}

// The category's icon on a target row: a rounded tile in the category's colour with its name.
void ensureEffectIcon(const QString& category)
{
    const QString path = effectIconPath(category);
    // The drawing runs later, when a row is painted, so the category is captured by value and not
    // by reference.
    drawIfMissing(path, [category](QPainter& p, const QRectF& r) {
        const QList<QColor> colours = getProgressColor(category);
        // A category without progress colours would leave nothing to take first, so it falls back
        // to the grey of the texts.
        const QColor c = colours.isEmpty() ? kGreyText : colours.first();
        const double pen = VXSize::sr(1.5);
        p.setPen(QPen(c, pen));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(pen, pen, -pen, -pen), VXSize::sr(5), VXSize::sr(5));
        // Only the first three letters are drawn, but the size is chosen by the whole name:
        // "Reverb" shows as "Rev" at size 6, while a name of up to three letters gets size 8.
        QFont f = VXFonts::font(category.size() > 3 ? 6 : 8, 700);
        p.setFont(f);
        p.setPen(c);
        p.drawText(r, Qt::AlignCenter, category.left(3));
    });
}

// A font of `base` pixels made smaller (down to `minimum`) until the text fits `width`.
QFont fittingFont(const QString& text, double base, double minimum, double width, int weight = 400)
{
    // Steps down one size at a time and takes the first that fits. With base 14 and minimum 10 it
    // measures 14, 13, 12 and 11; the minimum is returned without measuring, so a very long text
    // can still be wider than asked.
    for (double size = base; size > minimum; size -= 1) {
        const QFont f = VXFonts::font(size, weight);
        if (boundingTextSize(text, f).width() <= width)
            return f;
    }
    return VXFonts::font(minimum, weight);
}

// Used by VXSettingRows for a row that shows an icon but names no picture. A quarter of the width
// stays free on each side, so in a 24 px square the strokes run from 6 to 18.
void paintCross(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(QPen(c, VXSize::sr(2), Qt::SolidLine, Qt::RoundCap));
    const double m = r.width() * 0.25;
    p.drawLine(QPointF(r.left() + m, r.top() + m), QPointF(r.right() - m, r.bottom() - m));
    p.drawLine(QPointF(r.right() - m, r.top() + m), QPointF(r.left() + m, r.bottom() - m));
}

// A column header: the text at the bottom left over a 2 px divider.
QWidget* header(const QString& key, QWidget* parent)
{
    auto* w = new QWidget(parent);
    VXScaled::fixedHeight(w, 28);
    auto* l = new QVBoxLayout(w);
    VXScaled::margins(l, 8, 0, 0, 0);
    l->setSpacing(0);
    auto* text = new QWidget(w);
    VXScaled::fixedHeight(text, 26);
    l->addWidget(text);
    auto* line = new QWidget(w);
    VXScaled::fixedHeight(line, 2);
    // A plain QWidget paints its palette's window colour only with this switched on; without it
    // the divider would be invisible.
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, kDark);
    line->setPalette(pal);
    l->addWidget(line);
    // An event filter paints the text, so a full widget class is not needed for one label. The key
    // is stored untranslated and translated at each paint, so a repaint shows the current
    // language.
    struct Painter : QObject {
        QString key;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) {
                // The cast holds because the filter is installed on the text widget alone.
                auto* widget = static_cast<QWidget*>(o);
                QPainter p(widget);
                p.setFont(VXFonts::font(VXFonts::font_14));
                p.setPen(kGreyText);
                p.drawText(widget->rect().adjusted(0, 0, 0, -VXSize::h(4)), Qt::AlignLeft | Qt::AlignBottom, vxTr(key));
                // Returning true stops the event here, so the widget's own paint handler does not
                // run after the text is drawn.
                return true;
            }
            return false;
        }
    };
    auto* painter = new Painter;
    painter->key = key;
    // The text widget owns its filter, so both go away together and the filter never outlives the
    // widget it paints.
    painter->setParent(text);
    text->installEventFilter(painter);
    return w;
}

// Only the width is fixed; the height comes from the row layout of the page it is added to.
QWidget* verticalDivider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    VXScaled::fixedWidth(line, 2);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, kDark);
    line->setPalette(pal);
    return line;
}

// The scroll area takes ownership of the content, which is why the pages create their rows and
// columns without a parent.
QScrollArea* scroller(QWidget* content, QWidget* parent, Qt::ScrollBarPolicy vertical = Qt::ScrollBarAsNeeded)
{
    auto* s = new QScrollArea(parent);
    s->setWidget(content);
    // The content follows the viewport's width and is stretched to its height, but never below its
    // own minimum height. VXSettingRows relies on this by setting a minimum that holds all its
    // rows.
    s->setWidgetResizable(true);
    s->setFrameShape(QFrame::NoFrame);
    s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    s->setVerticalScrollBarPolicy(vertical);
    // The app's thin grey bar: the target lists overflow the panel with a full chain.
    vxStyleScrollArea(s, 4);
    // Must come after setWidget(), which switches the content's background filling on. Otherwise
    // the list would cover the dialog's dark background with the palette's window colour.
    s->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return s;
}

// Once, when a page is first shown: bring its marked target into view, row x 56 in 0.3 s easing
// in, so a stored target far down the list (a pedal on the patch volume) is seen at once.
void scrollToMarkedOnce(bool& firstScroll, QScrollArea* scroll, VXSettingRows* rows)
{
    if (!firstScroll)
        return;
    // The flag is the page's own member, passed by reference. It is cleared even when no row turns
    // out to be marked, so later visits to the page keep the user's scroll position.
    firstScroll = false;
    // After the layout has given the rows their height, or the scroll bar has no range yet.
    QTimer::singleShot(0, scroll, [scroll, rows] {
        // Read when the timer fires and not before, so the marks of the latest refresh count.
        const auto marked = rows->marked();
        if (marked.isEmpty())
            return;
        QScrollBar* bar = scroll->verticalScrollBar();
        // 56 is the row height both pages give their target rows; change the two together. At
        // scale 1 the marked row 9 asks for 504 px, and if the bar ends at 300 the list goes to
        // 300, its very end.
        const int target = std::min(marked.first() * VXSize::h(56), bar->maximum());
        if (target == bar->value())
            return;
        // Owned by the scroll area and deleted when it stops, so closing the dialog in the middle
        // of the move leaves no animation running on a dead bar.
        auto* move = new QPropertyAnimation(bar, "value", scroll);
        move->setDuration(300);
        move->setEasingCurve(QEasingCurve::InQuad);
        move->setStartValue(bar->value());
        move->setEndValue(target);
        move->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

// Turns a row of the logic into one the widget can draw. A slot row shows position, category and
// model with the category's icon; the others show a translated key. A key that matches none of the
// names below leaves the icon path empty.
VXSettingRows::Row toRow(const TargetRow& r)
{
    VXSettingRows::Row row;
    if (r.isSlot()) {
        row.position = r.position;
        row.label = r.category;
        row.model = r.modelName;
        row.icon = effectIconPath(r.category);
        // Registered here, as the row is made, so the drawing is there before the row is first
        // painted. Repeated calls for the same category are harmless.
        ensureEffectIcon(r.category);
    } else {
        row.label = vxTr(r.key);
        // The comparison uses the untranslated key; comparing the label would fail in another
        // language.
        if (r.key == QLatin1String("Patch Volume"))
            row.icon = kVolumeIcon;
        else if (r.key == QLatin1String("Patch Tempo"))
            row.icon = kTempoIcon;
        else if (r.key.startsWith(QLatin1String("Input Level")))
            row.icon = kInputLevelIcon;
    }
    return row;
}

QList<VXSettingRows::Row> toRows(const QList<TargetRow>& rows)
{
    QList<VXSettingRows::Row> out;
    for (const auto& r : rows)
        out.append(toRow(r));
    return out;
}

// The names are shown as they come, without translation. The icon is turned off so that the text
// starts at the left edge and no cross is drawn for a missing picture.
QList<VXSettingRows::Row> paramRows(const QStringList& names)
{
    QList<VXSettingRows::Row> out;
    for (const QString& n : names) {
        VXSettingRows::Row row;
        row.label = n;
        row.hasIcon = false;
        out.append(row);
    }
    return out;
}

// The stored parameter is a value, not a row number, so each row is first turned into its value
// for this device model. The result can be empty, when no row has the stored value, or hold more
// than one row when several share it.
QList<int> markedParams(const QStringList& names, int stored, VXDeviceModel model)
{
    QList<int> marked;
    for (int i = 0; i < names.size(); ++i)
        if (parameterRowValue(names, i, model) == stored)
            marked.append(i);
    return marked;
}

// A framed cell of the footswitch page: a slot of the effect frame or a function name.
class PsCell : public QAbstractButton {
public:
    // The flag decides the outline and whether an empty text is drawn as a plus; it stays the same
    // for the cell's whole life.
    explicit PsCell(bool slotCell, QWidget* parent) : QAbstractButton(parent), _slotCell(slotCell)
    {
        VXScaled::fixedHeight(this, 30);
        setCursor(Qt::PointingHandCursor);
    }
    // Called for the cells at each refresh, so a call that changes nothing returns before asking
    // for a repaint.
    void set(const QString& text, bool active, bool accentText)
    {
        if (text == _text && active == _active && accentText == _accent)
            return;
        _text = text;
        _active = active;
        _accent = accentText;
        // The text is handed to the base class too, so text() and accessibility tools report what
        // the cell shows.
        setText(text);
        update();
    }
    bool active() const { return _active; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Applies to everything painted below, so an inactive cell has its frame, text and plus
        // all at half strength.
        p.setOpacity(_active ? 1.0 : 0.5);
        const double pen = VXSize::sr(1);
        // A stroke lies half on each side of its path. Moving the outline in by half the pen keeps
        // a 1 px line fully inside the widget, where it would otherwise be clipped at the edges.
        const QRectF r = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
        QPainterPath path;
        if (_slotCell) {
            // Rounded 4 at three corners and 14 at the bottom right.
            const double a = VXSize::sr(4), b = VXSize::sr(14);
            path.moveTo(r.left() + a, r.top());
            path.lineTo(r.right() - a, r.top());
            path.quadTo(r.right(), r.top(), r.right(), r.top() + a);
            path.lineTo(r.right(), r.bottom() - b);
            path.quadTo(r.right(), r.bottom(), r.right() - b, r.bottom());
            path.lineTo(r.left() + a, r.bottom());
            path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - a);
            path.lineTo(r.left(), r.top() + a);
            path.quadTo(r.left(), r.top(), r.left() + a, r.top());
        } else {
            path.addRoundedRect(r, VXSize::sr(4), VXSize::sr(4));
        }
        p.setPen(QPen(kFrameGrey, pen));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        // An empty slot shows a plus with arms of 6 px in place of a name. A function cell never
        // takes this branch, even without a text.
        if (_slotCell && _text.isEmpty()) {
            p.setPen(QPen(kGreyText, VXSize::sr(1.5)));
            const QPointF c = r.center();
            const double arm = VXSize::sr(6);
            p.drawLine(c - QPointF(arm, 0), c + QPointF(arm, 0));
            p.drawLine(c - QPointF(0, arm), c + QPointF(0, arm));
            return;
        }
        p.setPen(_accent ? VXColors::appMain() : kGreyText);
        // Long names shrink down to size 10, with 4 px kept free on each side.
        p.setFont(fittingFont(_text, VXFonts::font_14, 10, width() - VXSize::sw(8)));
        p.drawText(rect(), Qt::AlignCenter, _text);
    }

private:
    bool _slotCell;
    QString _text;
    bool _active = false;
    bool _accent = false;
};

// The frame around the slot cells: a click on it outside any cell enters effect mode.
class EffectFrame : public QWidget {
public:
    EffectFrame(std::function<void()> onTap, QWidget* parent) : QWidget(parent), _onTap(std::move(onTap)) {}
    // The number is the one shown to the user, counted from 1; the page passes the footswitch
    // index plus one.
    void set(bool effectMode, int number)
    {
        _effect = effectMode;
        _number = number;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = _effect ? VXColors::appMain() : kFrameGrey;
        const double half = VXSize::sr(0.5);
        p.setPen(QPen(c, half));
        p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), VXSize::sr(4), VXSize::sr(4));
        const QString title = vxTr(QStringLiteral("Effect Slot")) + QLatin1Char(' ');
        const QFont f = VXFonts::font(VXFonts::font_14);
        p.setFont(f);
        p.setPen(kGreyText);
        // The title band runs from 6 to 28 px at scale 1. The grid in this frame starts its cells
        // at 34, so raising either number means checking the other.
        const QRectF line(VXSize::sw(10), VXSize::sh(6), width() - VXSize::sw(20), VXSize::sh(22));
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, title);
        p.setFont(VXFonts::font(VXFonts::font_14, 700));
        p.setPen(c);
        // The number is painted in another font and colour, so it is a second text that starts
        // where the title ends. The width is measured with the title's plain font, including its
        // trailing space, which makes the gap.
        p.drawText(line.adjusted(boundingTextSize(title, f).width(), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::number(_number));
    }
    // Accepting the press makes this widget receive the release as well. The default handler
    // ignores a press, which would send both to the parent.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // A release outside the frame cancels the click. Left clicks on a cell are taken by the
        // cell's own button and do not arrive here.
        if (rect().contains(e->position().toPoint()) && _onTap)
            _onTap();
    }

private:
    std::function<void()> _onTap;
    bool _effect = false;
    int _number = 1;
};

} // namespace

// ---- target list ------------------------------------------------------------------------------------

VXTargetList::VXTargetList(std::function<void(int)> onChange, QWidget* parent)
    : QWidget(parent), _onChange(std::move(onChange))
{
    ensureArtwork();
    VXScaled::fixedWidth(this, kWidth);
    setCursor(Qt::PointingHandCursor);
}

// Names and summaries are two modes of one list: _rich tells paintEvent() which of the two it may
// index, so flag and data are always set together. The size hint depends on the number of entries,
// hence updateGeometry().
void VXTargetList::setNames(const QStringList& names)
{
    _rich = false;
    _names = names;
    updateGeometry();
    update();
}

void VXTargetList::setSummaries(const QList<FsSummary>& summaries)
{
    _rich = true;
    _summaries = summaries;
    updateGeometry();
    update();
}

// Only changes what is drawn and does not call _onChange, so a page can set the controller's
// selection during refresh() without sending it back.
void VXTargetList::setSelected(int i)
{
    if (i == _selected)
        return;
    _selected = i;
    update();
}

// Painting and hit testing both use this rectangle, so what is drawn is exactly what reacts.
QRect VXTargetList::entryRect(int i) const
{
    return QRect(0, i * VXSize::h(kEntryHeight), VXSize::w(160), VXSize::h(kEntryHeight));
}

// Multiplies the scaled entry height and does not scale the total, so rounding matches entryRect()
// and the last entry is not cut off at odd scales.
QSize VXTargetList::sizeHint() const
{
    return {VXSize::w(kWidth), count() * VXSize::h(kEntryHeight)};
}

int VXTargetList::entryAt(QPoint p) const
{
    for (int i = 0; i < count(); ++i)
        if (entryRect(i).contains(p))
            return i;
    return -1;
}

void VXTargetList::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(width() - VXSize::w(2), 0, VXSize::w(2), height()), kDark);
    for (int i = 0; i < count(); ++i) {
        const QRect r = entryRect(i);
        const QColor tint = i == _selected ? VXColors::appMain() : kDark;
        p.setOpacity(_pressed == i ? 0.8 : 1.0);
        VXArtwork::paint(p, QRectF(r).adjusted(0, VXSize::sh(2), 0, -VXSize::sh(2)), kOptionBg, tint);
        // A narrow strip on the entry's right edge. QRect::right() is the last pixel inside, so at
        // scale 1 an entry of 160 px has right() 159 and the 2 px strip covers 158 to 160.
        p.fillRect(QRectF(r.right() - VXSize::sw(1), r.top() + VXSize::sh(3), VXSize::sw(2), VXSize::sh(40)), tint);
        p.setOpacity(1.0);
        const QRect text = r.adjusted(VXSize::w(12), 0, -VXSize::w(12), 0);
        // Grey on the accent tint cannot be read: the selected entry's texts are dark.
        const bool onAccent = i == _selected;
        const QColor ink = onAccent ? vxArgb(0xFF1A1A1A) : kGreyText;
        if (!_rich) {
            p.setFont(VXFonts::font(VXFonts::font_14));
            p.setPen(ink);
            p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                       p.fontMetrics().elidedText(_names[i], Qt::ElideRight, text.width()));
            continue;
        }
        const FsSummary& s = _summaries[i];
        const QFont bold = VXFonts::font(VXFonts::font_14, 700);
        const QFont plain = VXFonts::font(VXFonts::font_14);
        p.setFont(bold);
        p.setPen(onAccent ? ink : s.numberColour);
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, s.number);
        // The text starts after the number and two spaces, both measured in bold as the number is.
        // Rounding up keeps the texts from touching when the width is a fraction.
        const int offset = int(std::ceil(boundingTextSize(s.number + QStringLiteral("  "), bold).width()));
        p.setFont(plain);
        p.setPen(ink);
        const QRect rest = text.adjusted(offset, 0, 0, 0);
        p.drawText(rest, Qt::AlignVCenter | Qt::AlignLeft, p.fontMetrics().elidedText(s.text, Qt::ElideRight, rest.width()));
    }
}

void VXTargetList::mousePressEvent(QMouseEvent* e)
{
    // Remembers the entry under the press, or -1 beside the entries; paintEvent() shows that entry
    // slightly faded until the release.
    _pressed = entryAt(e->position().toPoint());
    update();
}

void VXTargetList::mouseReleaseEvent(QMouseEvent* e)
{
    const int i = entryAt(e->position().toPoint());
    // Press and release must be on the same entry. The test for i >= 0 is needed because a press
    // and a release both outside the entries would compare equal at -1.
    const bool hit = i >= 0 && i == _pressed;
    _pressed = -1;
    update();
    if (!hit)
        return;
    // Marks the entry at once, then reports it. The callback comes last because the controller may
    // refresh this list in answer, and its selection should be the one that stays. A click on the
    // entry already selected is reported too.
    _selected = i;
    update();
    if (_onChange)
        _onChange(i);
}

// ---- rows ---------------------------------------------------------------------------------------------

VXSettingRows::VXSettingRows(int rowHeight, std::function<void(int)> onClick, QWidget* parent)
    : QWidget(parent), _rowHeight(rowHeight), _onClick(std::move(onClick))
{
    // The row height is kept in design pixels and scaled where it is used, so a change of scale
    // needs no new value.
    setCursor(Qt::PointingHandCursor);
    // A resizable scroll area shrinks its widget to the viewport down to the widget's minimum:
    // the rows keep their full height, at every scale, so every row stays reachable. (A minimum
    // size also takes effect at once, on a page not shown yet too.)
    VXScaled::bind(this, this, [this] { keepFullHeight(); });
}

void VXSettingRows::keepFullHeight()
{
    // Resized here as well: on a page not shown the scroll area lays its widget out only when
    // the page shows, and the rows would keep a height of another scale or row count.
    const int full = sizeHint().height();
    // The minimum is what stops the resizable scroll area from squeezing the rows into the
    // viewport.
    setMinimumHeight(full);
    // Once the layouts of the new scale or content are done: the viewport's width, the full height.
    QTimer::singleShot(0, this, [this] {
        // The rows are created without a parent and get the viewport as parent only in scroller(),
        // so it is looked up when the timer fires. Three rows of 40 need 3 x 40 + 16 = 136 px; in
        // a viewport of 300 they become 300 high.
        if (QWidget* viewport = parentWidget())
            resize(viewport->width(), std::max(minimumHeight(), viewport->height()));
    });
}

void VXSettingRows::setRows(const QList<Row>& rows, const QList<int>& marked)
{
    // Compared before _rows is replaced. Rows share one height, so only a change in their number
    // changes the full height.
    const bool sizeChanged = rows.size() != _rows.size();
    _rows = rows;
    _marked = marked;
    if (sizeChanged)
        keepFullHeight();
    update();
}

QRect VXSettingRows::rowRect(int i) const
{
    // Rows follow each other at the full row height, but each rectangle is 4 px smaller on every
    // side. With height 56 row 1 covers 60 to 108 at scale 1. The 8 px between two rows belong to
    // neither, so a press there does nothing.
    const int row = VXSize::h(_rowHeight);
    return QRect(VXSize::w(4), i * row + VXSize::h(4), width() - VXSize::w(8), row - VXSize::h(8));
}

QSize VXSettingRows::sizeHint() const
{
    // Keeps 16 px beyond the rows themselves: ten rows of 56 give 576 at scale 1.
    return {VXSize::w(200), int(_rows.size()) * VXSize::h(_rowHeight) + VXSize::h(16)};
}


void VXSettingRows::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = VXFonts::font(VXFonts::font_14);
    p.setFont(font);
    VxBorder border;
    border.cornerLength = 8;
    border.cornerWidth = 2;
    for (int i = 0; i < _rows.size(); ++i) {
        const Row& row = _rows[i];
        const QRect r = rowRect(i);
        const bool marked = _marked.contains(i);
        const QColor c = marked ? VXColors::appMain() : kGreyText;
        if (marked)
            border.paint(p, QRectF(r));
        const int gap = VXSize::w(8);
        // x moves right past each part that is drawn, so a row without position or icon starts its
        // label further left and leaves no gap.
        int x = r.left() + gap;
        const int midY = r.center().y();
        p.setPen(c);
        if (!row.position.isEmpty()) {
            const int w = int(std::ceil(boundingTextSize(row.position, font).width()));
            p.drawText(QRect(x, r.top(), w, r.height()), Qt::AlignVCenter | Qt::AlignLeft, row.position);
            x += w + gap;
        }
        if (row.hasIcon) {
            const int side = VXSize::r(24);
            const QRectF icon(x, midY - side / 2, side, side);
            if (row.icon.isEmpty())
                paintCross(p, icon, vxArgb(0xFF4C4C4C));
            else
                VXArtwork::paint(p, icon, row.icon);
            x += side + gap;
            // paintCross() changes the painter's pen, so the row's colour is set again before the
            // label.
            p.setPen(c);
        }
        QString text = row.label;
        // The model is appended only when there is one, giving "category : model"; the joined text
        // is cut with dots as a whole when it is too long.
        if (!row.model.isEmpty())
            text += QStringLiteral(" : ") + row.model;
        const QRect textRect(x, r.top(), r.right() - x - VXSize::w(4), r.height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, p.fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
    }
}

void VXSettingRows::mousePressEvent(QMouseEvent* e)
{
    // Cleared first, so a press between rows does not leave an earlier row armed.
    _pressed = -1;
    for (int i = 0; i < _rows.size(); ++i)
        if (rowRect(i).contains(e->position().toPoint()))
            _pressed = i;
}

void VXSettingRows::mouseReleaseEvent(QMouseEvent* e)
{
    // Copied and cleared before the callback, because a click can lead the page to refresh these
    // very rows. A release outside the pressed row is dropped.
    const int pressed = _pressed;
    _pressed = -1;
    if (pressed >= 0 && rowRect(pressed).contains(e->position().toPoint()) && _onClick)
        _onClick(pressed);
}

// ---- MIDI row -------------------------------------------------------------------------------------------

VXMidiRow::VXMidiRow(int height, int sliderWidth, std::function<void(int, double)> onChange, QWidget* parent)
    : QWidget(parent), _onChange(std::move(onChange))
{
    VXScaled::fixedHeight(this, height);
    auto* l = new QHBoxLayout(this);
    // Leaves room for the badge paintEvent() draws: 10 px margin, 30 px circle and 20 px gap, so
    // the sliders start at 60.
    VXScaled::margins(l, 10 + 30 + 20, 0, 8, 0);
    l->setSpacing(0);
    const char* titles[3] = {"Channel", "Command", "Data"};
    // The upper ends of the three sliders, in the order of the titles. These are slider positions;
    // refresh() converts a stored value with midiSliderPosition(), and the callback hands the raw
    // position on for the controller to convert.
    const int maxima[3] = {17, 128, 127};
    for (int f = 0; f < 3; ++f) {
        VxSliderAppConfig cfg;
        cfg.min = 0;
        cfg.max = maxima[f];
        cfg.title = vxTr(QString::fromLatin1(titles[f]));
        cfg.code = midiCode(f);
        cfg.isCeil = f == 0;
        cfg.gap = 8;
        cfg.height = 14;
        cfg.trackHeight = 6;
        cfg.topCentre = false;
        cfg.backgroundColor = vxArgb(0xFF1A1A1A);
        cfg.accent = VXColors::appMain();
        cfg.valueWidth = 44;
        // The field number is captured by value, as each slider needs its own and the loop
        // variable is gone when the slider moves.
        cfg.onChanged = [this, f](double v) {
            if (_onChange)
                _onChange(f, v);
        };
        _sliders[f] = new VxSliderApp(cfg, this);
        // The given width, or less when the row is narrower: a value text never runs into the
        // next slider's title.
        VXScaled::maximumWidth(_sliders[f], sliderWidth);
        _sliders[f]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        l->addWidget(_sliders[f], 1, Qt::AlignVCenter);
        if (f < 2)
            VXScaled::addSpacing(l, 16);
    }
}

void VXMidiRow::refresh(int badge, const QList<int>& values)
{
    if (badge != _badge) {
        _badge = badge;
        update();
    }
    // A shorter list leaves the remaining sliders as they are.
    for (int f = 0; f < 3 && f < values.size(); ++f) {
        // Starts from the slider's present settings, so range, colours and callback stay and only
        // the position and the title change. The title is translated again, which lets it follow a
        // change of language.
        VxSliderAppConfig cfg = _sliders[f]->config();
        cfg.value = midiSliderPosition(f, values[f]);
        cfg.title = vxTr(f == 0 ? QStringLiteral("Channel") : f == 1 ? QStringLiteral("Command") : QStringLiteral("Data"));
        _sliders[f]->refresh(cfg);
    }
}

void VXMidiRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(vxArgb(0xFF1A1A1A));
    p.drawRoundedRect(QRectF(rect()), VXSize::sr(6), VXSize::sr(6));
    const double side = VXSize::sr(30), ring = VXSize::sr(1.5);
    // The circle is centred in the row's height: 5 px from the top in a 40 px row. The ring is
    // then drawn half its pen width further in, so the stroke stays within the 30 px.
    const QRectF badge(VXSize::sw(10), (height() - side) / 2.0, side, side);
    p.setPen(QPen(VXColors::appMain(), ring));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(badge.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
    p.setFont(VXFonts::font(VXFonts::font_14));
    p.drawText(badge, Qt::AlignCenter, QString::number(_badge));
}

// ---- footswitch page ------------------------------------------------------------------------------------

VXFSControlPage::VXFSControlPage(VXPatchSettingsController* controller, QWidget* parent)
    : VXPatchSettingsPage(parent), _c(controller)
{
    auto* h = new QHBoxLayout(this);
    VXScaled::margins(h, 0, 12, 0, 0);
    h->setSpacing(0);
    _list = new VXTargetList([this](int i) { _c->selectFootswitch(i); }, this);
    h->addWidget(_list, 0, Qt::AlignTop);
    auto* right = new QWidget(this);
    auto* v = new QVBoxLayout(right);
    VXScaled::margins(v, 12, 0, 12, 0);
    v->setSpacing(0);
    h->addWidget(right, 1);

    _frame = new EffectFrame([this] { _c->clickEffectFrame(); }, right);
    auto* grid = new QGridLayout(_frame);
    // The top margin of 34 keeps the cells below the title that EffectFrame paints itself.
    VXScaled::margins(grid, 8, 34, 8, 8);
    VXScaled::spacing(grid, 8, 8);
    // Twelve cells are made once and refresh() hides those the patch has no slot for. Six fit in a
    // line, so cell 7 lands in the second line, second column. The captured index is the slot
    // number the controller gets.
    for (int j = 0; j < 12; ++j) {
        auto* cell = new PsCell(true, _frame);
        connect(cell, &QAbstractButton::clicked, this, [this, j] { _c->clickEffectCell(j); });
        grid->addWidget(cell, j / 6, j % 6);
        _cells.append(cell);
    }
    v->addWidget(_frame);
    VXScaled::addSpacing(v, 8);
    // Left empty here: the number of functions depends on the connected model, so refresh() fills
    // it.
    _functionGrid = new QWidget(right);
    auto* fg = new QGridLayout(_functionGrid);
    fg->setContentsMargins(0, 0, 0, 0);
    VXScaled::spacing(fg, 8, 8);
    v->addWidget(_functionGrid);
    _midiBox = new QWidget(right);
    auto* mv = new QVBoxLayout(_midiBox);
    mv->setContentsMargins(0, 0, 0, 0);
    VXScaled::spacing(mv, 8);
    v->addWidget(_midiBox);
    v->addStretch(1);
    // Comes last, since refresh() touches the list, frame, grids and MIDI box built above.
    refresh();
}

// Brings the whole page in line with the controller. Widgets are reused as far as their number
// allows, so a change seldom rebuilds anything, and without a patch the list is emptied and the
// frames are hidden.
void VXFSControlPage::refresh()
{
    const auto patch = _c->patch();
    const int s = _c->selectedFootswitch();
    const bool effect = _c->effectMode();

    QList<FsSummary> summaries;
    if (patch)
        for (int i = 0; i < patch->presetInfo.fsCount && i < patch->fs.click.size(); ++i)
            summaries.append(fsSummary(_c->catalogue(), _c->control(), *patch, i, _c->scene()));
    _list->setSummaries(summaries);
    _list->setSelected(s);

    // Kept as a plain widget outside this file because EffectFrame is local to it, hence the cast.
    static_cast<EffectFrame*>(_frame)->set(effect, s + 1);
    _frame->setVisible(patch != nullptr);
    for (int j = 0; j < _cells.size(); ++j) {
        auto* cell = static_cast<PsCell*>(_cells[j]);
        const bool present = patch && j < patch->presetInfo.slotCount;
        cell->setVisible(present);
        if (!present)
            continue;
        const auto category = categoryAt(_c->catalogue(), *patch, j);
        // An empty slot has no category and becomes an empty text, which the cell draws as a plus.
        const bool switched = fsCellSwitched(*patch, s, j);
        // A switched slot is always shown at full strength, but its name takes the accent colour
        // only in effect mode.
        cell->set(category.value_or(QString()), switched, switched && effect);
    }

    const auto functions = fsFunctions(_c->model());
    // The buttons are made again only when the number of functions changes. They report just their
    // index, and text and state are set below at each refresh, so another list of the same length
    // can use the same buttons.
    if (_functions.size() != functions.size()) {
        qDeleteAll(_functions);
        _functions.clear();
        auto* fg = static_cast<QGridLayout*>(_functionGrid->layout());
        for (int i = 0; i < functions.size(); ++i) {
            auto* b = new PsCell(false, _functionGrid);
            connect(b, &QAbstractButton::clicked, this, [this, i] { _c->clickFunction(i); });
            // Five buttons to a line: index 7 goes to the second line, third column.
            fg->addWidget(b, i / 5, i % 5);
            _functions.append(b);
        }
    }
    const int code = patch && s < patch->fs.click.size() ? patch->fs.click[s] : -3;
    for (int i = 0; i < functions.size(); ++i) {
        const bool chosen = patch && functions[i].code == code;
        static_cast<PsCell*>(_functions[i])->set(vxTr(functions[i].key), chosen, chosen);
    }
    _functionGrid->setVisible(patch != nullptr);

    const QList<int> entries = patch ? fsMidiEntries(*patch, s, _c->newerFirmware()) : QList<int>();
    // Rows are removed from the end, so the position captured by each remaining row still fits.
    while (_midiRows.size() > entries.size())
        delete _midiRows.takeLast();
    while (_midiRows.size() < entries.size()) {
        const int n = int(_midiRows.size());
        auto* row = new VXMidiRow(40, 236, [this, n](int field, double v) {
            // The row knows only its position; the message behind it is looked up when the slider
            // moves. With entries {4, 5} the first row changes message 4, and after another
            // footswitch is selected the same row serves that one's first message. The bound keeps
            // a row from reading past the current entries.
            if (n < _midiEntries.size())
                _c->fsMidiChanged(_midiEntries[n], field, v);
        }, _midiBox);
        _midiBox->layout()->addWidget(row);
        _midiRows.append(row);
    }
    _midiEntries = entries;
    for (int n = 0; n < entries.size(); ++n) {
        // Without a patch the entry list is empty, so the loop does not run and the null patch is
        // never read.
        const auto& m = patch->fsMidi[entries[n]];
        _midiRows[n]->refresh(midiBadge(true, entries[n], patch->presetInfo.fsMidiCount), {m.channel, m.command, m.data});
    }
}

// ---- quick access page ------------------------------------------------------------------------------

VXQparamSettingPage::VXQparamSettingPage(VXPatchSettingsController* controller, QWidget* parent)
    : VXPatchSettingsPage(parent), _c(controller)
{
    auto* h = new QHBoxLayout(this);
    VXScaled::margins(h, 0, 12, 0, 0);
    h->setSpacing(0);
    _list = new VXTargetList([this](int i) { _c->selectKnob(i); }, this);
    h->addWidget(_list, 0, Qt::AlignTop);

    auto* targetCol = new QWidget(this);
    auto* tv = new QVBoxLayout(targetCol);
    VXScaled::margins(tv, 8, 0, 8, 0);
    tv->setSpacing(0);
    tv->addWidget(header(QStringLiteral("Slot/Func - Slot FX"), targetCol));
    // Created without a parent, as scroller() hands it to its scroll area. The height of 56 is
    // also the step scrollToMarkedOnce() counts with.
    _targets = new VXSettingRows(56, [this](int row) { _c->clickQuickTarget(row); });
    _targetScroll = scroller(_targets, targetCol, Qt::ScrollBarAlwaysOn);
    tv->addWidget(_targetScroll, 1);
    h->addWidget(targetCol, 1);
    h->addWidget(verticalDivider(this));

    auto* paramCol = new QWidget(this);
    auto* pv = new QVBoxLayout(paramCol);
    VXScaled::margins(pv, 8, 0, 8, 0);
    pv->setSpacing(0);
    pv->addWidget(header(QStringLiteral("Para"), paramCol));
    _params = new VXSettingRows(40, [this](int row) { _c->clickQuickParam(row); });
    pv->addWidget(scroller(_params, paramCol, Qt::ScrollBarAlwaysOn), 1);
    h->addWidget(paramCol, 1);
    refresh();
}

void VXQparamSettingPage::showEvent(QShowEvent*)
{
    // Done on showing and not in the constructor, because the scroll range is known only once the
    // page has been laid out.
    scrollToMarkedOnce(_firstScroll, _targetScroll, _targets);
}

void VXQparamSettingPage::refresh()
{
    _list->setNames({vxTr("Para 1"), vxTr("Para 2"), vxTr("Para 3")});
    _list->setSelected(_c->selectedKnob());
    const auto patch = _c->patch();
    // The names of the three knobs stay; only what depends on the patch is emptied.
    if (!patch) {
        _targets->setRows({}, {});
        _params->setRows({}, {});
        return;
    }
    const auto rows = quickTargetRows(_c->catalogue(), *patch);
    // A negative result means no row matches the stored target, so no row is marked.
    const int marked = quickMarkedRow(*patch, rows, _c->quickStoredTarget());
    _targets->setRows(toRows(rows), marked >= 0 ? QList<int>{marked} : QList<int>{});
    // The parameters listed are those of the target stored for the selected knob, so choosing
    // another knob or target changes both columns at the next refresh.
    const QStringList names = parameterNames(_c->catalogue(), *patch, _c->quickStoredTarget());
    _params->setRows(paramRows(names), markedParams(names, _c->quickStoredParam(), _c->model()));
}

// ---- patch MIDI page ----------------------------------------------------------------------------------

VXMidiSettingPage::VXMidiSettingPage(VXPatchSettingsController* controller, QWidget* parent)
    : VXPatchSettingsPage(parent), _c(controller)
{
    auto* v = new QVBoxLayout(this);
    VXScaled::margins(v, 0, 12, 0, 0);
    _column = new QWidget;
    auto* cv = new QVBoxLayout(_column);
    cv->setContentsMargins(0, 0, 0, 0);
    VXScaled::spacing(cv, 10);
    // The stretch pushes the rows to the top and must remain the last item of this layout.
    cv->addStretch(1);
    // Many messages would not fit the panel: the column scrolls.
    v->addWidget(scroller(_column, this));
    refresh();
}

void VXMidiSettingPage::refresh()
{
    const auto patch = _c->patch();
    const int count = patch ? int(patch->patchMidi.size()) : 0;
    auto* layout = static_cast<QVBoxLayout*>(_column->layout());
    // Taken from the end, because each row has captured its index and the ones that stay must keep
    // theirs.
    while (_rows.size() > count)
        delete _rows.takeLast();
    while (_rows.size() < count) {
        const int i = int(_rows.size());
        // Here the row's index is the message's index itself, unlike on the footswitch page, so no
        // table is needed between them.
        auto* row = new VXMidiRow(45, 300, [this, i](int field, double v) { _c->patchMidiChanged(i, field, v); }, _column);
        // Inserting at i puts the new row after the existing ones but before the stretch.
        layout->insertWidget(i, row);
        _rows.append(row);
    }
    for (int i = 0; i < count; ++i) {
        const auto& m = patch->patchMidi[i];
        _rows[i]->refresh(midiBadge(false, i, 0), {m.channel, m.command, m.data});
    }
}

// ---- expression pedal page ------------------------------------------------------------------------------

VXEXPSettingPage::VXEXPSettingPage(VXPatchSettingsController* controller, int pedal, QWidget* parent)
    : VXPatchSettingsPage(parent), _c(controller), _pedal(pedal)
{
    auto* h = new QHBoxLayout(this);
    VXScaled::margins(h, 0, 12, 0, 0);
    h->setSpacing(0);
    _list = new VXTargetList([this](int i) { _c->selectControl(_pedal, i); }, this);
    h->addWidget(_list, 0, Qt::AlignTop);

    auto* targetCol = new QWidget(this);
    auto* tv = new QVBoxLayout(targetCol);
    VXScaled::margins(tv, 8, 0, 8, 0);
    tv->setSpacing(0);
    tv->addWidget(header(QStringLiteral("Slot/Func - Slot FX"), targetCol));
    _targets = new VXSettingRows(56, [this](int row) { _c->clickExpTarget(_pedal, row); });
    _targetScroll = scroller(_targets, targetCol, Qt::ScrollBarAlwaysOn);
    tv->addWidget(_targetScroll, 1);
    // The target column gets half of the width left beside the list, while the parameter and range
    // columns get a quarter each.
    h->addWidget(targetCol, 2);
    h->addWidget(verticalDivider(this));

    auto* paramCol = new QWidget(this);
    auto* pv = new QVBoxLayout(paramCol);
    VXScaled::margins(pv, 8, 0, 8, 0);
    pv->setSpacing(0);
    pv->addWidget(header(QStringLiteral("Para"), paramCol));
    _params = new VXSettingRows(40, [this](int row) { _c->clickExpParam(_pedal, row); });
    pv->addWidget(scroller(_params, paramCol, Qt::ScrollBarAlwaysOn), 1);
    h->addWidget(paramCol, 1);
    h->addWidget(verticalDivider(this));

    auto* rangeCol = new QWidget(this);
    auto* rv = new QVBoxLayout(rangeCol);
    VXScaled::margins(rv, 8, 0, 8, 0);
    rv->setSpacing(0);
    rv->addWidget(header(QStringLiteral("Range"), rangeCol));
    _range = new QWidget(rangeCol);
    auto* rl = new QVBoxLayout(_range);
    VXScaled::margins(rl, 0, 8, 0, 0);
    rl->setSpacing(0);
    // The settings both sliders share. Bounds, value and value text depend on the chosen parameter
    // and are set in refresh().
    auto sliderConfig = [](const char* title) {
        VxSliderAppConfig cfg;
        cfg.title = vxTr(QString::fromLatin1(title));
        cfg.isCeil = false;
        cfg.topCentre = true;
        cfg.backgroundColor = vxArgb(0xFF1A1A1A);
        cfg.accent = VXColors::appMain();
        return cfg;
    };
    VxSliderAppConfig minCfg = sliderConfig("Min");
    minCfg.onChanged = [this](double v) { _c->moveExpMin(_pedal, v); };
    _min = new VXUnderLineListTile(minCfg, {}, _range);
    rl->addWidget(_min);
    VXScaled::addSpacing(rl, 4);
    VxSliderAppConfig maxCfg = sliderConfig("Max");
    maxCfg.onChanged = [this](double v) { _c->moveExpMax(_pedal, v); };
    _max = new VXUnderLineListTile(maxCfg, {}, _range);
    rl->addWidget(_max);
    VXScaled::addSpacing(rl, 14);
    DropdownSearchConfig<int> curve;
    curve.items = QList<int>{0, 1, 2};
    // The items are positions in curveKeys(), translated when shown; value() gives an empty text
    // for a position outside the list and does not fail.
    curve.itemAsString = [](const int& i) { return vxTr(curveKeys().value(i)); };
    curve.onChanged = [this](const std::optional<int>& i) {
        // The field may report that nothing is chosen; only a real choice goes to the controller.
        if (i)
            _c->chooseCurve(_pedal, *i);
    };
    curve.dropDownButton = VXDropdownButton{kDropDownImage,
                                            QSizeF(16, 16), QColor(0xFA, 0xFA, 0xFA)};
    auto* field = new DropdownSearch<int>(curve, _range);
    VXScaled::fixedHeight(field, 40);
    _curve = field;
    rl->addWidget(field);
    rl->addStretch(1);
    rv->addWidget(_range, 1);
    rv->addStretch(); // keeps the title at the top while no range is shown
    h->addWidget(rangeCol, 1);
    refresh();
}

VxSliderApp* VXEXPSettingPage::minSlider() const { return _min->slider(); }
VxSliderApp* VXEXPSettingPage::maxSlider() const { return _max->slider(); }
DropdownSearchBase* VXEXPSettingPage::curveField() const { return _curve; }

void VXEXPSettingPage::showEvent(QShowEvent*)
{
    scrollToMarkedOnce(_firstScroll, _targetScroll, _targets);
}

// Fills the columns from left to right, as each depends on the one before: the control picks the
// target, the target the parameters, and the parameter the range.
void VXEXPSettingPage::refresh()
{
    QStringList names;
    for (int i = 1; i <= 4; ++i)
        names << vxTr(QStringLiteral("Target ")) + QString::number(i);
    _list->setNames(names);
    _list->setSelected(_c->selectedControl(_pedal));
    const auto patch = _c->patch();
    if (!patch) {
        _targets->setRows({}, {});
        _params->setRows({}, {});
        _range->setVisible(false);
        return;
    }
    const auto rows = expTargetRows(_c->catalogue(), *patch);
    // The result is used directly as an index below, so expMarkedRow() has to return a valid row
    // of a list that is not empty. The quick access page, in contrast, allows for no match.
    const int marked = expMarkedRow(rows, _c->expStoredTarget(_pedal));
    _targets->setRows(toRows(rows), {marked});
    // The names follow the value of the marked row, not the stored target itself, so the list fits
    // the row that is highlighted.
    const QStringList params = parameterNames(_c->catalogue(), *patch, rows[marked].value);
    _params->setRows(paramRows(params), markedParams(params, _c->expStoredParam(_pedal), _c->model()));

    const ExpRange r = expRange(_c->catalogue(), *patch, _pedal, _c->selectedControl(_pedal), _c->model());
    // Without a range to show the column keeps only its header. The sliders hold their last
    // settings while hidden and get new ones before they are seen again.
    _range->setVisible(r.shown);
    if (!r.shown)
        return;
    // Both sliders get the same bounds and the same value text; they differ only in their
    // position. Copying the present settings keeps each one's title and callback.
    for (auto [tile, value] : {std::pair{_min, r.min}, std::pair{_max, r.max}}) {
        VxSliderAppConfig cfg = tile->slider()->config();
        cfg.min = r.lo;
        cfg.max = r.hi;
        cfg.value = value;
        cfg.code = r.code;
        tile->refresh(cfg);
    }
    auto* field = static_cast<DropdownSearch<int>*>(_curve);
    DropdownSearchConfig<int> cfg;
    cfg.items = QList<int>{0, 1, 2};
    cfg.itemAsString = [](const int& i) { return vxTr(curveKeys().value(i)); };
    cfg.onChanged = [this](const std::optional<int>& i) {
        if (i)
            _c->chooseCurve(_pedal, *i);
    };
    cfg.dropDownButton = VXDropdownButton{kDropDownImage,
                                          QSizeF(16, 16), QColor(0xFA, 0xFA, 0xFA)};
    // A negative entry leaves the field without a selected item.
    if (r.curveEntry >= 0)
        cfg.selectedItem = r.curveEntry;
    field->refresh(cfg);
}

// ---- tab button ------------------------------------------------------------------------------------------

VXPatchSettingsTabButton::VXPatchSettingsTabButton(QWidget* parent) : QAbstractButton(parent)
{
    VXScaled::fixedHeight(this, 40);
    setCursor(Qt::PointingHandCursor);
}

void VXPatchSettingsTabButton::setSelectedTab(bool selected)
{
    if (_selected == selected)
        return;
    _selected = selected;
    update();
}

void VXPatchSettingsTabButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_selected ? kDark : vxArgb(0xFF1A1A1A));
    p.drawRoundedRect(QRectF(rect()), VXSize::sr(2), VXSize::sr(2));
    p.setPen(_selected ? VXColors::appMain() : kFrameGrey);
    // A long tab title shrinks to size 12 at the least, with 6 px kept free on each side.
    p.setFont(fittingFont(text(), VXFonts::font_16, 12, width() - VXSize::sw(12)));
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---- dialog ---------------------------------------------------------------------------------------------

namespace {

class CloseImageButton : public QAbstractButton {
public:
    explicit CloseImageButton(QWidget* parent) : QAbstractButton(parent)
    {
        // The same 24 px are used in the dialog's resizeEvent() to place the button, so change
        // them together.
        VXScaled::fixedSize(this, 24, 24);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        VXArtwork::paint(p, QRectF(rect()), kCloseImage);
    }
};

} // namespace

PatchSettingsDialog::PatchSettingsDialog(VXPatchSettingsServices services, QWidget* parent) : QWidget(parent)
{
    ensureArtwork();
    VXScaled::fixedSize(this, kWidth, kHeight);
    // Created before any page, since pages read from it in their constructors. As a child of the
    // dialog it lives as long as the pages that point to it.
    _controller = new VXPatchSettingsController(services, this);
    auto* v = new QVBoxLayout(this);
    // Leaves the top 42 px free for the title bar that paintEvent() draws: 40 px of title and a 2
    // px line.
    VXScaled::margins(v, 0, 42, 0, 0);
    v->setSpacing(0);
    auto* body = new QWidget(this);
    auto* bv = new QVBoxLayout(body);
    VXScaled::margins(bv, 20, 12, 20, 12);
    bv->setSpacing(0);
    _tabRow = new QWidget(body);
    auto* tabs = new QHBoxLayout(_tabRow);
    tabs->setContentsMargins(0, 0, 0, 0);
    VXScaled::spacing(tabs, 1);
    bv->addWidget(_tabRow);
    auto* line = new QWidget(body);
    VXScaled::fixedHeight(line, 2);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, kDark);
    line->setPalette(pal);
    bv->addWidget(line);
    _stack = new QStackedWidget(body);
    bv->addWidget(_stack, 1);
    v->addWidget(body, 1);

    _close = new CloseImageButton(this);
    _close->setObjectName(QStringLiteral("patchSettingsClose"));
    connect(_close, &QAbstractButton::clicked, this, [this] {
        // The handle is held weakly, so the dialog does not keep its own overlay alive. Until
        // attach() has been called, or once the overlay is gone, lock() gives nothing and the
        // click has no effect.
        if (auto h = _handle.lock())
            h->close();
    });

    connect(_controller, &VXPatchSettingsController::changed, this, &PatchSettingsDialog::refreshPages);
    connect(_controller, &VXPatchSettingsController::tabsChanged, this, &PatchSettingsDialog::rebuildTabs);
    connect(_controller, &VXPatchSettingsController::closeRequested, this, [this] {
        if (auto h = _handle.lock())
            h->close();
    });
    // Called by hand because the controller was built before the signals were connected, so
    // anything it announced while starting was not heard here.
    rebuildTabs();
    _close->raise();
}

PatchSettingsDialog::~PatchSettingsDialog() = default;

VXOverlayRef PatchSettingsDialog::open(VXPatchSettingsServices services, QWidget* context)
{
    VXOverlayHost* host = context ? VXOverlayHost::forWidget(context) : nullptr;
    // With no widget, or no overlay host for it, the caller still gets a handle, one already
    // closed, and not a null one.
    if (!host)
        return VXOverlayHandle::makeClosed();
    auto* dialog = new PatchSettingsDialog(services);
    VXLayerOptions options;
    options.barrierColor = QColor(0, 0, 0, 150);
    // Neither a click beside the dialog nor Escape closes it; that is left to the close button,
    // the controller's request and whoever holds the returned handle.
    options.barrierDismissible = false;
    options.escapeCloses = false;
    VXOverlayRef handle = host->open(dialog, options);
    // The handle exists only after the host has opened the dialog, so it is passed in afterwards.
    dialog->attach(handle);
    return handle;
}

VXPatchSettingsPage* PatchSettingsDialog::currentPage() const
{
    // The cast holds because only settings pages are added to the stack; an empty stack gives
    // null.
    return static_cast<VXPatchSettingsPage*>(_stack->currentWidget());
}

QAbstractButton* PatchSettingsDialog::closeButton() const
{
    return _close;
}

void PatchSettingsDialog::rebuildTabs()
{
    const QList<Tab> tabs = _controller->tabs();
    // The signal can also arrive with the same tabs, and then pages and buttons stay untouched and
    // only the selection is shown again.
    if (tabs != _builtTabs) {
        // Keep the pages whose tab stays (they keep their selection); build the new ones.
        QList<VXPatchSettingsPage*> pages;
        for (const Tab& t : tabs) {
            // Matches tabs by equality, not by position. Going from footswitch, quick access,
            // pedal to footswitch, quick access, MIDI, pedal reuses three pages and builds one.
            const int old = int(_builtTabs.indexOf(t));
            if (old >= 0) {
                pages.append(_pages[old]);
                // Marks the page as taken over, so the deletion below passes it by; deleting a
                // null pointer does nothing.
                _pages[old] = nullptr;
                continue;
            }
            VXPatchSettingsPage* page = nullptr;
            switch (t.kind) {
            case PageKind::footswitch:
                // Created without a parent; the stack becomes the owner when the page is added
                // below.
                page = new VXFSControlPage(_controller);
                break;
            case PageKind::quickAccess:
                page = new VXQparamSettingPage(_controller);
                break;
            case PageKind::patchMidi:
                page = new VXMidiSettingPage(_controller);
                break;
            case PageKind::exp:
                page = new VXEXPSettingPage(_controller, t.pedal);
                break;
            }
            pages.append(page);
        }
        for (auto* gone : _pages)
            delete gone;
        // Removing a page from the stack does not delete it. The kept pages are taken out and all
        // are added again in tab order, because showTab() uses the tab's position as the stack's
        // index.
        while (_stack->count())
            _stack->removeWidget(_stack->widget(0));
        for (auto* page : pages)
            _stack->addWidget(page);
        _pages = pages;

        // The buttons are always made anew, since each has captured its position and that may have
        // moved.
        qDeleteAll(_tabButtons);
        _tabButtons.clear();
        for (int i = 0; i < tabs.size(); ++i) {
            auto* b = new VXPatchSettingsTabButton(_tabRow);
            b->setText(vxTr(tabs[i].key));
            connect(b, &QAbstractButton::clicked, this, [this, i] { _controller->selectTab(i); });
            _tabRow->layout()->addWidget(b);
            _tabButtons.append(b);
        }
        _builtTabs = tabs;
    }
    // Runs for unchanged tabs as well, as the controller's current tab may be a different one.
    showTab();
}

void PatchSettingsDialog::showTab()
{
    const int current = _controller->currentTab();
    for (int i = 0; i < _tabButtons.size(); ++i)
        _tabButtons[i]->setSelectedTab(i == current);
    // The check keeps a position without a page, such as any position in an empty tab set, away
    // from the stack.
    if (current >= 0 && current < _stack->count())
        _stack->setCurrentIndex(current);
}

void PatchSettingsDialog::refreshPages()
{
    // Hidden pages are refreshed too, so switching tabs shows the present state without another
    // refresh.
    for (auto* page : _pages)
        page->refresh();
}

void PatchSettingsDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(vxArgb(0xFF0B0B0B));
    p.drawRoundedRect(QRectF(rect()), VXSize::sr(8), VXSize::sr(8));
    p.setFont(VXFonts::font(VXFonts::font_16, 700));
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, width(), VXSize::h(40)), Qt::AlignCenter, vxTr(QStringLiteral("Patch Settings")));
    p.fillRect(QRect(0, VXSize::h(40), width(), VXSize::h(2)), kDark);
}

// Puts the close picture 10 px from the top and right edges: at scale 1 a dialog 900 px wide gets
// it at x 866, and it ends at 34, inside the 40 px title. The constructor sets the size before the
// button exists, which works because Qt holds the resize event of a hidden widget back until it is
// shown.
void PatchSettingsDialog::resizeEvent(QResizeEvent*)
{
    // The close picture's size is applied with the dialog's, in either order.
    _close->move(width() - VXSize::w(10) - VXSize::w(24), VXSize::h(10));
    _close->raise();
}
