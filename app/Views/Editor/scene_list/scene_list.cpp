#include "Views/Editor/scene_list/scene_list.h"

#include "res/VXArtwork.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_text.h"

#include <QMouseEvent>
#include <QPainter>

SceneList::SceneList(VXInteractions& interactions, QWidget* parent)
    : QWidget(parent)
    , _controller(new SceneListController(interactions, this))
{
    setMouseTracking(true);
    setFixedWidth(kWidth);
    connect(_controller, &SceneListController::changed, this, &SceneList::refresh);
}

QSize SceneList::sizeHint() const
{
    const int n = _controller->sceneCount();
    return {kWidth, n * kRowHeight + std::max(0, n - 1) * kRowGap};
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
    const double w = SceneListController::canRename() ? 88 : 110;
    const int n = std::max(1, _controller->sceneCount());
    const double total = n * kRowHeight + (n - 1) * kRowGap;
    const double top = std::max(0.0, (height() - total) / 2);
    return {4, top + scene * (kRowHeight + kRowGap), w, double(kRowHeight)};
}

QRectF SceneList::renameRect(int scene) const
{
    const QRectF b = buttonRect(scene);
    return {b.right() + 4, b.center().y() - 12, 24, 24};
}

int SceneList::rowAt(const QPointF& at) const
{
    for (int n = 0; n < _controller->sceneCount(); ++n) {
        const QRectF b = buttonRect(n);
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
    const bool rename = SceneListController::canRename();
    for (int n = 0; n < _controller->sceneCount(); ++n) {
        const QRectF b = buttonRect(n);
        const bool selected = n == _controller->selectIndex();
        if (selected) {
            QColor frame = accent;
            frame.setAlphaF(0.3f);
            p.setPen(QPen(frame, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(b.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        } else if (n == _hoverIndex) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x33, 0x33, 0x33));
            p.drawRoundedRect(b, 4, 4);
        }
        VXTextFit fit = vxFitText(_controller->label(n), VXFonts::font(VXFonts::font_14), b.width() - 8, 1, 12);
        vxDrawFittedText(p, b.adjusted(4, 0, -4, 0), fit, Qt::AlignCenter, selected ? accent : QColor(0xCC, 0xCC, 0xCC));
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
    if (SceneListController::canRename() && renameRect(row).contains(at) && row == _controller->selectIndex()) {
        _controller->askRename(row);
        return;
    }
    if (buttonRect(row).contains(at) || renameRect(row).contains(at))
        _controller->setSelectIndex(row);
}
