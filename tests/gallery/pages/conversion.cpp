// The model conversion's batch dialog as a capture screen shows it through the app's interactions
// port while the helper converts: three files, the first already counted (no processor was
// connected for it), the second a third of the way through.
#include "gallery.h"

#include "Views/Editor/capture_manager/conversion_progress_controller.h"
#include "dialog/vx_overlay_interactions.h"
#include "res/assets.h"
#include "thirdTools/EventBus/global_event_bus.h"
#include "thirdTools/EventBus/vx_events.h"
#include "utils/tc_helper.h"

#include <QPointer>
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
    stage.afterShow([&stage] {
        // The helper prepares its files in the support folder: a scratch one here.
        static QTemporaryDir support;
        Assets::setSupportFolder(support.path());
        TcHelper::resetSharedInstance();
        auto& helper = TcHelper::sharedInstance();
        helper.setNative(std::make_unique<GalleryNative>());
        helper.setTimerFactory([] { return std::make_unique<IdleTimer>(); });
        helper.init();
        // The screen's side: the port over the gallery window, and the progress it shows.
        static std::unique_ptr<VXOverlayInteractions> ports;
        static QPointer<ConversionProgressController> screen;
        delete screen;
        ports = std::make_unique<VXOverlayInteractions>(stage.host()->window());
        screen = new ConversionProgressController(helper, *ports, stage.host()->window());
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
