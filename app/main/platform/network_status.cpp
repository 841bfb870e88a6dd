/*
 * Answers how far the network reaches, through one replaceable object. current() makes the
 * system's check on first use and keeps it until setCurrent() replaces it; that check maps Qt's
 * answer to the app's own values and gives Unknown when Qt has no backend.
 */
#include "main/platform/network_status.h"

#include <QNetworkInformation>

namespace {
std::shared_ptr<VXNetworkStatus>& slot()
{
    static std::shared_ptr<VXNetworkStatus> s;
    return s;
}
} // namespace

VXNetworkStatus& VXNetworkStatus::current()
{
    auto& s = slot();
    if (!s)
        s = std::make_shared<VXSystemNetworkStatus>();
    return *s;
}

// Null empties the slot, and the next current() makes a new system check. A reference taken from
// current() earlier may be dead after this call, so fetch it again.
void VXNetworkStatus::setCurrent(std::shared_ptr<VXNetworkStatus> status) { slot() = std::move(status); }

VXSystemNetworkStatus::VXSystemNetworkStatus()
{
    _loaded = QNetworkInformation::instance() != nullptr || QNetworkInformation::loadDefaultBackend();
}

VXNetworkStatus::Reachability VXSystemNetworkStatus::reachability() const
{
    const QNetworkInformation* info = _loaded ? QNetworkInformation::instance() : nullptr;
    if (!info)
        return Reachability::Unknown;
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Disconnected: return Reachability::Disconnected;
    case QNetworkInformation::Reachability::Local: return Reachability::Local;
    case QNetworkInformation::Reachability::Site: return Reachability::Site;
    case QNetworkInformation::Reachability::Online: return Reachability::Online;
    case QNetworkInformation::Reachability::Unknown: break;
    }
    // Unknown counts as online in isOnline(), so requests are still tried.
    return Reachability::Unknown;
}
