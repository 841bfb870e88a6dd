/*
 * Draws a note box that opens and closes beside the editor, with the model's picture and
 * description inside. The controller holds the open state and the texts; the widget keeps one
 * number, the openness from 0 to 1, and derives its width, box height and content area from it. A
 * tap on the toggle goes to the controller, whose openChanged() starts the animation, and each
 * animation step updates the size hint, calls place() and repaints. The painted box and the placed
 * children use the same formulas, so these must change together.
 */
#include "Views/Editor/model_note/edit_model_note.h"

#include "Widgets/common/vx_scroll_style.h"
#include "Widgets/overlay/VXOverlayHost.h"
#include "res/VXArtwork.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

class PictureButton : public QWidget {
public:
    // The picture is a function that is asked at each paint, so the button follows a state it does
    // not store; its owner has to call update() when that state changes.
    PictureButton(std::function<QString()> picture, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent)
        , _picture(std::move(picture))
        , _onTap(std::move(onTap))
    {
        VXScaled::fixedSize(this, 30, 30);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        VXArtwork::paint(p, rect(), _picture());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // A press that is dragged off the button and released outside does nothing.
        if (rect().contains(e->position().toPoint()) && _onTap)
            _onTap();
    }

private:
    std::function<QString()> _picture;
    std::function<void()> _onTap;
};

// Paints the artwork at `path`, or nothing while it is empty. The path is a plain field, so
// whoever sets it must also call update().
class ModelPicture : public QWidget {
public:
    explicit ModelPicture(QWidget* parent) : QWidget(parent) { VXScaled::fixedSize(this, 80, 60); }
    QString path;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (path.isEmpty())
            return;
        QPainter p(this);
        VXArtwork::paint(p, rect(), path);
    }
};

} // namespace

EditModelNoteVisibility::EditModelNoteVisibility(VXModelPresetControl& patch, VXModelManagerCenter& catalogue,
                                                 GlobalSoftwareSettings& preferences, QWidget* parent)
    : QWidget(parent)
    , _controller(new EditModelNoteController(patch, catalogue, preferences, this))
{
    _toggle = new PictureButton(
        [this] {
            return _controller->isOpen() ? QStringLiteral("assets/image/Button/edit_para_btn_minimize_description.png")
                                         : QStringLiteral("assets/image/Button/edit_para_btn_expand_description.png");
        },
        [this] { _controller->toggle(); }, this);
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    vxStyleScrollArea(_scroll, 4);
    _content = new QWidget;
    _content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(_content);
    VXScaled::margins(column, 10, 0, 10, 0);
    VXScaled::spacing(column, 10);
    _icon = new ModelPicture(_content);
    column->addWidget(_icon, 0, Qt::AlignHCenter);
    _description = new VXText;
    _description->setMaxLines(0);
    _description->setFontSize(VXFonts::font_14);
    _description->setColor(QColor(0x9E, 0x9E, 0x9E));
    _description->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(_description);
    column->addStretch(1);
    _scroll->setWidget(_content);
    // Repeated because setWidget() switches the automatic background fill on again.
    _content->setAutoFillBackground(false);
    _scroll->viewport()->setAutoFillBackground(false);
    _content->setStyleSheet(QStringLiteral("background: transparent;"));

    _animation = new QVariantAnimation(this);
    _animation->setDuration(kAnimationMs);
    _animation->setEasingCurve(QEasingCurve::InSine);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _openness = v.toDouble();
        // The hint depends on the openness, so the parent layout must be told to ask for it again
        // at each step.
        updateGeometry();
        place();
        update();
    });
    connect(_controller, &EditModelNoteController::changed, this, &EditModelNoteVisibility::refresh);
    connect(_controller, &EditModelNoteController::openChanged, this, &EditModelNoteVisibility::animateTo);
    _openness = 0;
    // Makes a note that is already open start to open from zero, or puts it there at once when
    // animations are off.
    animateTo(_controller->isOpen());
    refresh();
    // The box's width is set by place(), from design points.
    VXScaled::bind(this, this, [this] {
        updateGeometry();
        place();
    });
}

// Stopped while the members its value handler uses still exist.
EditModelNoteVisibility::~EditModelNoteVisibility() { _animation->stop(); }

void EditModelNoteVisibility::animateTo(bool open)
{
    _animation->stop();
    // Does in one step what the value handler does for each animation step.
    if (!VXOverlayHost::animationsEnabled()) {
        _openness = open ? 1 : 0;
        updateGeometry();
        place();
        update();
        return;
    }
    // Starts from the current openness, so a toggle in mid-flight turns back without a jump:
    // closing at 0.4 runs from 0.4 to 0.
    _animation->setStartValue(_openness);
    _animation->setEndValue(open ? 1.0 : 0.0);
    _animation->start();
}

void EditModelNoteVisibility::showEvent(QShowEvent* event)
{
    _controller->setShown(true);
    QWidget::showEvent(event);
}

void EditModelNoteVisibility::hideEvent(QHideEvent* event)
{
    _controller->setShown(false);
    QWidget::hideEvent(event);
}

// Only the width follows the openness. Halfway between 48 and 180 points it is 48 + 132 * 0.5 =
// 114; the hinted height stays that of the closed box.
QSize EditModelNoteVisibility::sizeHint() const
{
    const int w = int(VXSize::sw(kClosed + (kOpenWidth - kClosed) * _openness));
    return {w, VXSize::h(kClosed)};
}

void EditModelNoteVisibility::refresh(bool jumpToTop)
{
    static_cast<ModelPicture*>(_icon)->path = _controller->iconPath();
    // Hidden and not just blank without a model, so the column keeps no room for the picture.
    _icon->setVisible(_controller->noteModel() != nullptr);
    _description->setText(_controller->description());
    _icon->update();
    // Left alone otherwise, so a refresh that does not ask for the top keeps the reading position.
    if (jumpToTop)
        _scroll->verticalScrollBar()->setValue(0);
    _toggle->update();
    place();
}

void EditModelNoteVisibility::resizeEvent(QResizeEvent* event)
{
    place();
    QWidget::resizeEvent(event);
}

void EditModelNoteVisibility::place()
{
    // The box: 180 wide and the full height when open, 48 x 48 closed; 10 points above and below.
    const double w = VXSize::sw(kClosed + (kOpenWidth - kClosed) * _openness);
    // Never negative, even while the widget is lower than its two margins.
    const double fullHeight = std::max(0, height() - VXSize::h(20));
    const double closed = VXSize::sh(kClosed);
    const double h = closed + (fullHeight - closed) * _openness;
    // Rounded up so that the painted box is not cut off. A new width causes a resize, and
    // resizeEvent() calls this method again; the second pass sets the same width, so it ends
    // there.
    setFixedWidth(int(std::ceil(w)));
    // Measured from the right edge, so the toggle travels with it as the box widens. The 9 points
    // centre the 30-point button in the closed 48-point box: 9 + 30 + 9 = 48.
    _toggle->move(int(w) - _toggle->width() - VXSize::w(4), VXSize::h(10 + 9));
    const int top = VXSize::h(10 + 9) + _toggle->height() + VXSize::h(6);
    // The content slides down from one own height above and fades in with the animation.
    const int visible = std::max(0, int(h) - (top - VXSize::h(10)));
    // Multiplied by the openness once more, so the content grows more slowly than the box. At a
    // scale of one and a height of 320 the open box is 300 high and the content starts at 55,
    // which leaves 300 - 45 = 255; halfway the box is 174 and the content int(129 * 0.5) = 64.
    _scroll->setGeometry(0, top, int(w), int(visible * _openness));
    // Keeps the scroll area and its permanent scroll bar out of the closed box.
    _scroll->setVisible(_openness > 0.01);
}

void EditModelNoteVisibility::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const double w = width();
    // The same height as in place(), worked out again because only the openness is stored.
    const double fullHeight = std::max(0, height() - VXSize::h(20));
    const double closed = VXSize::sh(kClosed);
    const double h = closed + (fullHeight - closed) * _openness;
    p.fillRect(QRectF(0, VXSize::sh(10), w, h), QColor(0xFF050505u));
    // The left edge line appears only in the second half of the opening.
    if (_openness > 0.5)
        p.fillRect(QRectF(0, VXSize::sh(10), VXSize::sw(1), h), QColor(0xFF1D1E1Fu));
}
