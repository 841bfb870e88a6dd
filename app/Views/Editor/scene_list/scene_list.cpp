/*
 * Draws the scene buttons and turns mouse input into scene choices or rename requests. Scene
 * count, labels and selection are read from the controller on each paint or hit test, so the
 * widget keeps no state of its own beyond the hovered row. Clicks go to the controller, whose
 * changed signal comes back through refresh. Painting and hit testing share buttonRect and
 * renameRect, which keeps what is drawn and what is clickable in step.
 */
#include "Views/Editor/scene_list/scene_list.h"

#include "res/VXArtwork.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QMouseEvent>
#include <QPainter>

SceneList::SceneList(VXModelPresetControl& patch, const VXConnectedDevice& device, VXInteractions& interactions,
                     QWidget* parent)
    : QWidget(parent)
    , _controller(new SceneListController(patch, device, interactions, this))
{
    // Without tracking, Qt sends move events only while a button is held, and hovering would never
    // highlight a row.
    setMouseTracking(true);
    VXScaled::fixedWidth(this, kWidth);
    connect(_controller, &SceneListController::changed, this, &SceneList::refresh);
}

QSize SceneList::sizeHint() const
{
    const int n = _controller->sceneCount();
    // Gaps lie between rows: three scenes at scale 1 need 3 * 36 + 2 * 2 = 112. The max keeps the
    // gap term from going negative with no scenes.
    return {VXSize::w(kWidth), n * VXSize::h(kRowHeight) + std::max(0, n - 1) * VXSize::h(kRowGap)};
}

void SceneList::showEvent(QShowEvent* event)
{
    _controller->setShown(true);
    QWidget::showEvent(event);
}

void SceneList::hideEvent(QHideEvent* event)
{
    _controller->setShown(false);
    QWidget::hideEvent(event);
}

void SceneList::refresh()
{
    updateGeometry();
    update();
}

QRectF SceneList::buttonRect(int scene) const
{
    const double w = VXSize::sw(_controller->canRename() ? 88 : 110);
    const int n = std::max(1, _controller->sceneCount());
    const double row = VXSize::h(kRowHeight), gap = VXSize::h(kRowGap);
    const double total = n * row + (n - 1) * gap;
    // The column is centred vertically, or starts at 0 when it is taller than the widget. At scale
    // 1 with height 200 and four scenes, total is 150 and top is 25, so scene 2 starts at 25 + 2 *
    // 38 = 101.
    const double top = std::max(0.0, (height() - total) / 2);
    return {VXSize::sw(4), top + scene * (row + gap), w, row};
}

QRectF SceneList::renameRect(int scene) const
{
    const QRectF b = buttonRect(scene);
    const double side = VXSize::sr(24);
    return {b.right() + VXSize::sw(4), b.center().y() - side / 2, side, side};
}

int SceneList::rowAt(const QPointF& at) const
{
    for (int n = 0; n < _controller->sceneCount(); ++n) {
        const QRectF b = buttonRect(n);
        // Only the height counts, so a point beside a button still belongs to its row; a point in
        // a gap gives -1.
        if (at.y() >= b.top() && at.y() < b.bottom())
            return n;
    }
    return -1;
}

void SceneList::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = VXColors::appMain();
    const bool rename = _controller->canRename();
    for (int n = 0; n < _controller->sceneCount(); ++n) {
        const QRectF b = buttonRect(n);
        const bool selected = n == _controller->selectIndex();
        if (selected) {
            QColor frame = accent;
            frame.setAlphaF(0.3f);
            const double pen = VXSize::sr(1);
            p.setPen(QPen(frame, pen));
            p.setBrush(Qt::NoBrush);
            // A pen is centred on its path, so half its width is taken off to keep the frame
            // inside the button.
            p.drawRoundedRect(b.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), VXSize::sr(4), VXSize::sr(4));
        } else if (n == _hoverIndex) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x33, 0x33, 0x33));
            p.drawRoundedRect(b, VXSize::sr(4), VXSize::sr(4));
        }
        const double inset = VXSize::sw(4);
        VXTextFit fit = vxFitText(_controller->label(n), VXFonts::font(VXFonts::font_14), b.width() - 2 * inset, 1, 12);
        vxDrawFittedText(p, b.adjusted(inset, 0, -inset, 0), fit, Qt::AlignCenter,
                         selected ? accent : QColor(0xCC, 0xCC, 0xCC));
        if (rename && selected)
            VXArtwork::paint(p, renameRect(n), QStringLiteral("assets/image/Edit/pop_icon_rename.png"));
    }
}

void SceneList::mouseMoveEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position());
    if (row != _hoverIndex) {
        _hoverIndex = row;
        update();
    }
}

void SceneList::leaveEvent(QEvent* event)
{
    _hoverIndex = -1;
    update();
    QWidget::leaveEvent(event);
}

void SceneList::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF at = event->position();
    const int row = rowAt(at);
    if (row < 0)
        return;
    // The rename area acts only on the selected row, where its icon is drawn. On another row the
    // same spot falls through and selects that scene.
    if (_controller->canRename() && renameRect(row).contains(at) && row == _controller->selectIndex()) {
        _controller->askRename(row);
        return;
    }
    if (buttonRect(row).contains(at) || renameRect(row).contains(at))
        _controller->setSelectIndex(row);
}
