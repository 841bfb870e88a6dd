/*
 * Builds a sign-in dialog of fixed size and connects it to its controller, which holds the
 * account, the password and whether the password is hidden. Each edit of a field goes to the
 * controller at once, so a submit from the button or the Return key carries no arguments. The way
 * back is the controller's closeRequested signal, which ends in the same closeSelf() as the close
 * control. open() is the normal way in, because it also gives the page the handle that closing
 * depends on. The controller is a child of the page and is destroyed with it.
 */
#include "Views/User/LoginPage.h"

#include "Views/User/user_artwork.h"
#include "Widgets/common/vx_form_parts.h"
#include "provider/login_controller.h"
#include "res/VXArtwork.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_divider.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

const QColor kPanel(0xFF161719u);
const QColor kPanelBorder(0xFF2C2D30u);
const QColor kTitle(0xFFE6E6E6u);
const QColor kText(0xFFCCCCCCu);
const QColor kFaint(0xFF999999u);
const QColor kField(0xFF232427u);
const QColor kRule(0xFF383838u);
constexpr double kFieldHeight = 38;
constexpr double kButtonHeight = 46;

// A full-width button drawn as an outline with its text in the same colour.
class OutlineButton : public QAbstractButton {
public:
    // The colour is a function that each paint calls again, so a button can follow a colour that
    // changes while it is on screen.
    OutlineButton(const QString& text, std::function<QColor()> colour, QWidget* parent = nullptr)
        : QAbstractButton(parent), _colour(std::move(colour))
    {
        setText(text);
        VXScaled::fixedHeight(this, kButtonHeight);
        setCursor(Qt::PointingHandCursor);
    }
    // A bare QAbstractButton offers no size hint. The 100 is only nominal: the column adds the
    // button without an alignment and therefore stretches it across the row.
    QSize sizeHint() const override { return QSize(VXSize::w(100), VXSize::h(kButtonHeight)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = _colour();
        // While pressed, the outline, the text and the hover tint all derive from the darkened
        // colour. darker(130) divides the brightness by 1.3, so a grey of 153 drops to about 118.
        if (isDown())
            c = c.darker(130);
        // The outline never gets thinner than one pixel, however small the scale. The box is inset
        // by half the pen so that the stroke stays inside the widget: a pen of 2 moves each edge
        // in by 1.
        const double pen = std::max(1.0, VXSize::sr(1));
        const QRectF box = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
        p.setPen(QPen(c, pen));
        // Under the mouse the box gets a tint of its own colour at alpha 24 of 255, about 9%.
        p.setBrush(underMouse() ? QColor(c.red(), c.green(), c.blue(), 24) : QColor(Qt::transparent));
        p.drawRoundedRect(box, VXSize::sr(6), VXSize::sr(6));
        const VXTextFit fit = vxFitText(text(), VXFonts::font(16, 500), width() - VXSize::sw(16), 1, 12);
        vxDrawFittedText(p, QRectF(rect()), fit, Qt::AlignCenter, c);
    }
    // paintEvent() reads underMouse(), so entering and leaving must ask for a repaint, or the
    // hover look would lag behind the pointer.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    std::function<QColor()> _colour;
};

// A text link (right-aligned in its row).
class LinkButton : public QAbstractButton {
public:
    explicit LinkButton(const QString& text, QWidget* parent = nullptr) : QAbstractButton(parent)
    {
        setText(text);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override
    {
        // Rounded up with two pixels to spare, so that a fractional text width is not cut off:
        // 85.3 gives 88.
        const QSizeF s = boundingTextSize(text(), VXFonts::font(13));
        return QSize(int(std::ceil(s.width())) + 2, int(std::ceil(s.height())) + 2);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QFont f = VXFonts::font(13);
        f.setUnderline(underMouse());
        p.setFont(f);
        p.setPen(underMouse() ? kText : kFaint);
        p.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, text());
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
};

// A field on its filled, rounded box; the box takes the accent colour as its edge while the
// field has the focus.
VXFieldFrame* fieldBox(QLineEdit* field, QWidget* trailing = nullptr)
{
    VXFieldFrameLook look;
    look.fill = kField;
    look.edge = kRule;
    // The accent colour is fetched once, when the box is built, whereas the Login button fetches
    // it on each paint.
    look.focusEdge = VXColors::appMain();
    look.radius = 6;
    look.left = 12;
    look.right = 8;
    return new VXFieldFrame(field, kFieldHeight, look, trailing);
}

QLineEdit* makeField(const QString& hint, const QString& text)
{
    auto* field = new QLineEdit;
    // The surrounding box draws the edge, so the field's own frame is turned off.
    field->setFrame(false);
    VXScaled::font(field, 14);
    vxDarkFieldPalette(field, QColor(0xFFFFFFFFu));
    field->setPlaceholderText(hint);
    // The constructor connects textChanged only after both fields are made, so this first text is
    // not sent back to the controller it came from.
    field->setText(text);
    return field;
}

} // namespace

// The controller is created before the widgets because the fields take their first text from it.
// Services holds references, so the page does not own the objects behind them.
LoginPage::LoginPage(const Services& services, QWidget* parent)
    : QWidget(parent),
      _controller(new VXLoginController(services.requests, services.user, services.bus, services.interactions,
                                        services.browser, this))
{
    vxEnsureUserArtwork();
    setObjectName(QStringLiteral("loginPage"));
    VXScaled::fixedSize(this, kWidth, kHeight);
    auto* column = new QVBoxLayout(this);
    // With margins of 20 on both sides, 342 - 40 = 302 design units remain for the contents.
    VXScaled::margins(column, 20, 14, 20, 18);
    // No automatic spacing: the gaps are exactly those added between the items below.
    column->setSpacing(0);

    // 1. The title and the close control, then a rule.
    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    // The title takes all the stretch, which pushes the close control to the right edge.
    head->addWidget(vxText(vxTr(QStringLiteral("Login")), 18, kTitle, 1, 700), 1, Qt::AlignVCenter);
    _close = new VXPictureButton(VXUserArtwork::kClose, 30);
    _close->setAccessibleName(QStringLiteral("close"));
    head->addWidget(_close, 0, Qt::AlignVCenter);
    column->addLayout(head);
    VXScaled::addSpacing(column, 8);
    column->addWidget(new VxDivider(kRule));
    VXScaled::addSpacing(column, 12);

    // 2. What account to use.
    column->addWidget(vxText(vxTr(QStringLiteral("Please sign in with your Velmora account")), 14, kText, 2));
    VXScaled::addSpacing(column, 4);
    column->addWidget(vxText(
        vxTr(QStringLiteral("(You can also log in with the account registered on the Gearloft website)")), 12, kFaint, 2));
    VXScaled::addSpacing(column, 12);

    // 3. and 4. The fields, pre-filled from the controller (the last e-mail that signed in).
    _email = makeField(vxTr(QStringLiteral("Please enter your account")), _controller->username());
    _email->setObjectName(QStringLiteral("loginEmail"));
    _email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    column->addWidget(fieldBox(_email));
    VXScaled::addSpacing(column, 10);
    _password = makeField(vxTr(QStringLiteral("Password (6-16 characters)")), _controller->password());
    _password->setObjectName(QStringLiteral("loginPassword"));
    // Typed or pasted text stops at 16 characters, the upper bound named in the hint. The field
    // itself does not enforce the lower bound.
    _password->setMaxLength(16);
    // This picture is provisional; showPasswordHidden() sets the one that matches the controller's
    // state at the end of the constructor.
    _eye = new VXPictureButton(VXUserArtwork::kEyeOpen, 24);
    _eye->setAccessibleName(QStringLiteral("show password"));
    column->addWidget(fieldBox(_password, _eye));
    VXScaled::addSpacing(column, 16);

    // 5. Login.
    _login = new OutlineButton(vxTr(QStringLiteral("Login")), [] { return VXColors::appMain(); });
    column->addWidget(_login);
    VXScaled::addSpacing(column, 6);

    // 6. Forgot Password, at the right.
    _forgot = new LinkButton(vxTr(QStringLiteral("Forgot Password? ")));
    column->addWidget(_forgot, 0, Qt::AlignRight);
    // The stretch separates the sign-in part from the register part and pushes the latter to the
    // bottom of the dialog.
    column->addStretch(1);

    // 7. Register.
    column->addWidget(vxText(vxTr(QStringLiteral("No account?")), 13, kFaint, 1));
    VXScaled::addSpacing(column, 6);
    _register = new OutlineButton(vxTr(QStringLiteral("Register")), [] { return kFaint; });
    column->addWidget(_register);

    // textChanged also fires for text set by code, unlike textEdited, so a later setText() on a
    // field reaches the controller too.
    connect(_email, &QLineEdit::textChanged, _controller, &VXLoginController::setUsername);
    connect(_password, &QLineEdit::textChanged, _controller, &VXLoginController::setPassword);
    // The order matters: the controller flips its state first, then the page reads that state
    // back. The page keeps no copy of its own.
    connect(_eye, &QAbstractButton::clicked, this, [this] {
        _controller->togglePasswordHidden();
        showPasswordHidden();
    });
    connect(_login, &QAbstractButton::clicked, _controller, &VXLoginController::submitLoginPage);
    connect(_email, &QLineEdit::returnPressed, _controller, &VXLoginController::submitLoginPage);
    connect(_password, &QLineEdit::returnPressed, _controller, &VXLoginController::submitLoginPage);
    connect(_forgot, &QAbstractButton::clicked, _controller, &VXLoginController::openResetPassword);
    connect(_register, &QAbstractButton::clicked, _controller, &VXLoginController::openRegister);
    connect(_close, &QAbstractButton::clicked, this, &LoginPage::closeSelf);
    connect(_controller, &VXLoginController::closeRequested, this, &LoginPage::closeSelf);
    // A new QLineEdit shows its text in clear, so the echo mode has to be matched to the
    // controller before the dialog appears.
    showPasswordHidden();
}

LoginPage::~LoginPage() = default;

VXOverlayRef LoginPage::open(QWidget* context, const Services& services)
{
    VXOverlayHost* host = VXOverlayHost::forWidget(context);
    if (!host)
        return VXOverlayHandle::makeClosed();
    // The page is created only once a host is found, so the early return above leaves nothing to
    // delete.
    auto* page = new LoginPage(services);
    VXLayerOptions options;
    // An opacity of 54% gives an alpha of 138 (137.7 rounded).
    options.barrierColor = QColor(0, 0, 0, qRound(255 * 0.54));
    options.barrierDismissible = true;
    options.escapeCloses = true;
    VXOverlayRef handle = host->open(page, options);
    // The handle exists only after the host has opened the page, so it is passed in afterwards.
    // The page holds it weakly and does not keep it alive.
    page->_handle = handle;
    // The e-mail first; when it is known already, the password.
    (page->_email->text().isEmpty() ? page->_email : page->_password)->setFocus();
    return handle;
}

void LoginPage::closeSelf()
{
    // Does nothing when the handle is gone or the page was built without open(), so repeated
    // requests to close are harmless here.
    if (auto h = _handle.lock())
        h->close(VXCloseReason::Code);
}

void LoginPage::showPasswordHidden()
{
    // The one place that turns the controller's state into what is seen; call it after each change
    // of that state. _eye is declared as a plain button, but the constructor makes it a
    // VXPictureButton, which the cast below relies on.
    const bool hidden = _controller->isPasswordHidden();
    // Only the display changes. The text stays the same, so textChanged does not fire and the
    // controller's password is untouched.
    _password->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    // The open eye offers to show the hidden text, the crossed one to hide it again.
    static_cast<VXPictureButton*>(_eye)->setPicture(hidden ? VXUserArtwork::kEyeOpen : VXUserArtwork::kEyeClosed);
    _eye->setAccessibleName(hidden ? QStringLiteral("show password") : QStringLiteral("hide password"));
}

void LoginPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double pen = std::max(1.0, VXSize::sr(1));
    const QRectF box = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    p.setPen(QPen(kPanelBorder, pen));
    // The widget paints its own background, and what lies outside the rounded corners is left
    // unpainted.
    p.setBrush(kPanel);
    p.drawRoundedRect(box, VXSize::sr(10), VXSize::sr(10));
}

// A tap on the panel outside a control stays in the dialog (only a tap outside closes it).
void LoginPage::mousePressEvent(QMouseEvent* e) { e->accept(); }
