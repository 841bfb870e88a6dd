// The connectivity check of the platform layer: whether any network is available before a request,
// an upload or a pre-listen starts. Only a network known to be down counts as offline; when the
// system cannot tell ("unknown", no backend), the app tries.
#pragma once

#include <memory>

class VXNetworkStatus {
public:
    enum class Reachability { Unknown, Disconnected, Local, Site, Online };

    virtual ~VXNetworkStatus() = default;
    virtual Reachability reachability() const = 0;
    bool isOnline() const { return isOnline(reachability()); }
    static bool isOnline(Reachability r) { return r != Reachability::Disconnected; }

    // The app's check: the system's (Qt's network information, its default backend) unless a test
    // installed its own.
    static VXNetworkStatus& current();
    static void setCurrent(std::shared_ptr<VXNetworkStatus> status); // null: the system's again
};

// The system's network information.
class VXSystemNetworkStatus : public VXNetworkStatus {
public:
    VXSystemNetworkStatus();
    Reachability reachability() const override;

private:
    bool _loaded = false;
};
