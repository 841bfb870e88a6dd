// The model conversion's batch dialog as the helper opens and drives it: three files, the first
// already counted (no processor was connected for it), the second a third of the way through.
#include "gallery.h"

#include "res/assets.h"
#include "thirdTools/EventBus/global_event_bus.h"
#include "thirdTools/EventBus/vx_events.h"
#include "utils/tc_helper.h"

#include <QTemporaryDir>

namespace {

class IdleTimer final : public TcTimer {
public:
    void start(int, bool, std::function<void()>) override {}
    void stop() override {}
};

// No processor for the first call, then one that accepts every conversion and never ends it.
class GalleryNative final : public TcNative {
public:
    void* currentDevice() override { return _calls++ == 0 ? nullptr : this; }
    int namConvertCloData(void*, const QString&, const QString&, const QString&, uint8_t*, uint64_t*) override
    {
        return TcHelper::kCaptureBytes;
    }

private:
    int _calls = 0;
};

} // namespace

VX_GALLERY_PAGE(i_progress_conversion, "Model conversion (second of three files)")
{
    stage.afterShow([] {
        // The helper prepares its files in the support folder: a scratch one here.
        static QTemporaryDir support;
        Assets::setSupportFolder(support.path());
        TcHelper::resetSharedInstance();
        auto& helper = TcHelper::sharedInstance();
        helper.setNative(std::make_unique<GalleryNative>());
        helper.setTimerFactory([] { return std::make_unique<IdleTimer>(); });
        helper.init();
        helper.setFileNum(3);
        helper.convertNamToClo(QStringLiteral("Plexi Lead.nam"), [](const NamConvertResult&) {});
        helper.convertNamToClo(QStringLiteral("Clean Twin.nam"), [](const NamConvertResult&) {});
        VXMessageProcessEvent progress;
        progress.source = TcHelper::kConversionSource;
        progress.phase = 2;
        progress.done = 23;
        progress.total = 68;
        GlobalEventBus::sharedInstance().event().fire(std::move(progress));
    });
}
