/*
 * Checks the sign-in fields, posts them to the server and turns the reply into stored user data or
 * a notice. submitLoginPage() sets the busy state and sends; onReply() judges the body by its
 * "code" value, and both outcomes end in closeBusy(), at once on success and after a delay
 * otherwise. The user data is stored before the dialog is asked to close and before the event is
 * fired, so whoever reacts to either finds the new user in place. The links for a password reset
 * and registration share openPage(), which asks for the close only once the browser has taken the
 * address.
 */
#include "provider/login_controller.h"

#include "main/platform/browser.h"
#include "provider/user_provider.h"
#include "res/VXLocalizations.h"
#include "res/http_request.h"
#include "thirdTools/EventBus/global_event_bus.h"
#include "thirdTools/EventBus/vx_events.h"
#include "utils/sp_utils.h"
#include "utils/vx_json_limits.h"

#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace {

// A local part of characters other than <>()[]\.,;:@", white space (dot-separated runs), or a
// quoted text without line breaks; then "@" and a bracketed IPv4 address or host labels ending in
// a label of two or more letters.
const QRegularExpression& emailPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(([^<>()\[\]\\.,;:\s@"]+(\.[^<>()\[\]\\.,;:\s@"]+)*)|("[^\r\n\x{2028}\x{2029}]+"))@)"
                       R"(((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\])|(([a-zA-Z\-0-9]+\.)+[a-zA-Z]{2,}))$)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// The text form of a scalar: a text as it is, a number or a boolean as JSON writes it.
std::optional<QString> scalarText(const nlohmann::ordered_json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number() || value.is_boolean())
        return QString::fromStdString(value.dump());
    // Null, objects and arrays have no text form here, so a caller must handle the empty result.
    return std::nullopt;
}

struct SignIn {
    QString token;
    QString nickname;
    QString avatar;
    QString userId;
};

// Each member's type is checked before get(), which would throw on a mismatch. The avatar may be
// null but must be present; the id may be a number, so 42 becomes "42". A single bad member
// rejects the whole reply, so no half-filled user is stored.
std::optional<SignIn> readSignIn(const nlohmann::ordered_json& reply)
{
    const auto data = reply.find("data");
    if (data == reply.end() || !data->is_object())
        return std::nullopt;
    const auto token = data->find("token");
    const auto info = data->find("userInfo");
    if (token == data->end() || !token->is_string() || info == data->end() || !info->is_object())
        return std::nullopt;
    const auto nickname = info->find("nickname");
    const auto avatar = info->find("avatar_url");
    const auto id = info->find("id");
    if (nickname == info->end() || !nickname->is_string() || avatar == info->end()
        || !(avatar->is_string() || avatar->is_null()) || id == info->end())
        return std::nullopt;
    const std::optional<QString> userId = scalarText(*id);
    if (!userId)
        return std::nullopt;
    SignIn s;
    s.token = QString::fromStdString(token->get<std::string>());
    s.nickname = QString::fromStdString(nickname->get<std::string>());
    s.avatar = avatar->is_null() ? QString() : QString::fromStdString(avatar->get<std::string>());
    s.userId = *userId;
    // The token goes verbatim into a header line of every later request.
    if (!UserProvider::isSendableToken(s.token))
        return std::nullopt;
    return s;
}

} // namespace

VXLoginController::VXLoginController(HttpRequestUtil& requests, UserProvider& user, EventBus& bus,
                                     VXInteractions& interactions, VXBrowser& browser, QObject* parent, Timing timing)
    : QObject(parent), _requests(requests), _user(user), _bus(bus), _interactions(interactions), _browser(browser),
      _timing(timing),
      _username(PreferenceUtils::getString(QString::fromLatin1(VXPrefKeys::signInEmail)))
{
}

// The dialog may go while a sign-in is on its way: its overlay goes with it.
VXLoginController::~VXLoginController()
{
    if (_busyOverlay)
        _busyOverlay->close();
}

bool VXLoginController::isValidEmail(const QString& text)
{
    return !text.isEmpty() && emailPattern().match(text).hasMatch();
}

bool VXLoginController::isValidPassword(const QString& text)
{
    // The size counts UTF-16 units. A character that takes two of them fails below anyway, since
    // both units lie above 0xFF.
    if (text.size() < 6 || text.size() > 16)
        return false;
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

QString VXLoginController::resetPasswordAddress() const
{
    return _requests.bases().page(QStringLiteral("/user/resetPassword"));
}

QString VXLoginController::registerAddress() const { return _requests.bases().page(QStringLiteral("/user/register")); }

void VXLoginController::openResetPassword() { openPage(resetPasswordAddress()); }

void VXLoginController::openRegister() { openPage(registerAddress()); }

void VXLoginController::openPage(const QString& address)
{
    // An empty address, as without a web base, is never handed to the browser and counts as a
    // failure to open.
    if (address.isEmpty() || !_browser.open(QUrl(address))) {
        // The system's own wording, in either language.
        _interactions.toast(QStringLiteral("无法打开网址"), VXToastKind::error);
        return;
    }
    Q_EMIT closeRequested();
}

void VXLoginController::submitLoginPage()
{
    // The flag stays set during the delay after a failure too, so a second click in that time
    // sends nothing.
    if (_busy)
        return;
    _emailValid = isValidEmail(_username);
    _passwordValid = isValidPassword(_password);
    // Both flags are up to date by now, but just one hint is shown, and missing fields come before
    // malformed ones. With the e-mail "abc" and no password the hint is "Password is required",
    // though the e-mail is malformed too.
    if (!_emailValid || !_passwordValid) {
        const char* hint = _username.isEmpty()   ? "Email is required"
                           : _password.isEmpty() ? "Password is required"
                           : !_emailValid        ? "Email format error"
                                                 : "Password format error";
        _interactions.toast(vxTr(QString::fromLatin1(hint)), VXToastKind::hint);
        return;
    }
    _busy = true;
    _busyOverlay = _interactions.busyWithText(vxTr(QStringLiteral("Please Wait...")));
    _requests.httpPost(QStringLiteral("api/v1/login"),
                       {{QStringLiteral("email"), _username}, {QStringLiteral("password"), _password}}, std::nullopt,
                       this, [this](const HttpRespons& reply) { onReply(reply.body); });
}

void VXLoginController::onReply(const QString& body)
{
    // Whatever is not a JSON object with an integer "code" is reported as a network failure; the
    // text "200" would be one too. contains() must come first, because operator[] on a const
    // object may not be asked for a missing key.
    const auto reply = VXJsonLimits::parseObject(body.toUtf8());
    const nlohmann::ordered_json* code = nullptr;
    if (reply && reply->contains("code"))
        code = &(*reply)["code"];
    if (!code || !code->is_number_integer()) {
        failLater(vxTr(QString::fromLatin1(HttpRequestUtil::kNetworkNotConnected)));
        return;
    }
    if (*code == 200) {
        const std::optional<SignIn> signIn = readSignIn(*reply);
        if (!signIn) {
            failLater(vxTr(QString::fromLatin1(HttpRequestUtil::kNetworkNotConnected)));
            return;
        }
        PreferenceUtils::setString(QString::fromLatin1(VXPrefKeys::signInEmail), _username);
        _user.setUserData(signIn->avatar, _username, signIn->nickname, signIn->token, signIn->userId);
        _password.clear();
        closeBusy();
        // The toast and the event below still use members, so a directly connected receiver must
        // not delete this controller inside the signal; deleteLater() is fine.
        Q_EMIT closeRequested();
        _interactions.toast(vxTr(QStringLiteral("Success")), VXToastKind::success);
        // Despite its name, the event is fired here for a completed sign-in.
        _bus.fire(LogoutEvent{});
        return;
    }
    if (*code == 500) {
        const auto msg = reply->find("msg");
        failLater(msg != reply->end() && msg->is_string()
                      ? QString::fromStdString(msg->get<std::string>())
                      : vxTr(QString::fromLatin1(HttpRequestUtil::kNetworkNotConnected)));
        return;
    }
    failLater(QString()); // another code: refused without a word
}

// The notice appears at once while the overlay stays for busyCloseDelayMs, 300 ms by default. The
// timer is tied to this object, so it does not fire after the controller is gone.
void VXLoginController::failLater(const QString& notice)
{
    if (!notice.isEmpty())
        _interactions.toast(notice, VXToastKind::error);
    QTimer::singleShot(_timing.busyCloseDelayMs, this, [this] { closeBusy(); });
}

void VXLoginController::closeBusy()
{
    _busy = false;
    // The member is emptied before close() runs, so neither a nested call nor the destructor
    // closes the same overlay twice.
    if (_busyOverlay)
        std::exchange(_busyOverlay, nullptr)->close();
}
