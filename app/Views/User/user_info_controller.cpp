#include "Views/User/user_info_controller.h"

#include "provider/user_provider.h"
#include "utils/vx_http.h"

#include <QBuffer>
#include <QImageReader>
#include <QUrl>

VXUserInfoController::VXUserInfoController(const UserProvider& user, UserInfoSharedInstance& gate,
                                           QNetworkAccessManager& network, QObject* parent, VXAvatarLimits limits)
    : QObject(parent), _user(user), _gate(gate), _network(network), _limits(limits)
{
    connect(&_user, &UserProvider::changed, this, &VXUserInfoController::refresh);
    _badge = VXUserBadge::of(_user);
    if (_badge.kind == VXUserBadge::Kind::avatar)
        fetch(_badge.avatar);
}

VXUserInfoController::~VXUserInfoController() = default;

void VXUserInfoController::click()
{
    if (_user.isLogin())
        Q_EMIT menuRequested();
    else
        _gate.checkLogin();
}

bool VXUserInfoController::isFetchableAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty()
           && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

void VXUserInfoController::refresh()
{
    const VXUserBadge badge = VXUserBadge::of(_user);
    if (badge == _badge)
        return;
    const bool sameAvatar = badge.avatar == _badge.avatar;
    _badge = badge;
    if (!sameAvatar) {
        if (_call)
            _call->deleteLater(); // a picture of the address before is not wanted any more
        _call = nullptr;
        _avatar = QImage();
        if (_badge.kind == VXUserBadge::Kind::avatar)
            fetch(_badge.avatar);
    }
    Q_EMIT badgeChanged();
}

void VXUserInfoController::fetch(const QString& address)
{
    if (!isFetchableAddress(address))
        return;
    VXHttpRequest request;
    request.url = QUrl(address, QUrl::StrictMode);
    request.limits.connectMs = _limits.connectMs;
    request.limits.wholeMs = _limits.wholeMs;
    request.limits.maxBodyBytes = _limits.maxBytes;
    auto* call = new VXHttpCall(_network, std::move(request), this);
    _call = call;
    connect(call, &VXHttpCall::finished, this, [this, call](const VXHttpResult& result) {
        call->deleteLater();
        if (_call != call)
            return;
        _call = nullptr;
        onFetched(result);
    });
    call->start();
}

void VXUserInfoController::onFetched(const VXHttpResult& result)
{
    if (!result.isSuccess())
        return;
    QByteArray bytes = result.body;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The stored size is checked before any pixel is decoded: a small file may claim a huge picture.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || size.width() > _limits.maxSide || size.height() > _limits.maxSide)
        return;
    QImage image = reader.read();
    if (image.isNull())
        return;
    // The middle square, at the size kept.
    const int side = std::min(image.width(), image.height());
    image = image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side)
                .scaled(kKeptSide, kKeptSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    _avatar = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Q_EMIT badgeChanged();
}
