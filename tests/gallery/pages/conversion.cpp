// The model conversion's batch dialog as a capture screen shows it through the app's interactions
// port while the helper converts: three files, the first converted, the second a third of the way
// through.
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

// A processor that accepts every conversion: the first one's capture is ready at once (the
// library's length word set), the others never end.
class GalleryNative final : public TcNative {
public:
    void* currentDevice() override { return this; }
    int namConvertCloData(void*, const QString&, const QString&, const QString&, uint8_t*, uint64_t* length) override
    {
        if (_calls++ == 0)
            *length = TcHelper::kCaptureBytes;
        return TcHelper::kCaptureBytes;
    }

private:
    int _calls = 0;
};

void fire(int64_t phase, int64_t done, int64_t total)
{
    VXMessageProcessEvent e;
    e.source = TcHelper::kConversionSource;
    e.phase = phase;
    e.done = done;
    e.total = total;
    EventBus& bus = GlobalEventBus::sharedInstance().event();
    bus.fire(std::move(e));
    bus.deliverPending();
}

} // namespace

VX_GALLERY_PAGE(i_progress_conversion, "Model conversion (second of three files)")
{
    stage.afterShow([&stage] {
        // The helper prepares its files in the support folder: a scratch one here.
        static QTemporaryDir support;
        Assets::setSupportFolder(support.path());
        static std::unique_ptr<TcHelper> owned;
        static QPointer<ConversionProgressController> screen;
        delete screen;
        owned = std::make_unique<TcHelper>(GlobalEventBus::sharedInstance().event(), std::make_unique<GalleryNative>(),
                                           [] { return std::make_unique<IdleTimer>(); });
        TcHelper& helper = *owned;
        helper.init();
        // The screen's side: the port over the gallery window, and the progress it shows.
        static std::unique_ptr<VXOverlayInteractions> ports;
        ports = std::make_unique<VXOverlayInteractions>(stage.host()->window());
        screen = new ConversionProgressController(helper, *ports, stage.host()->window());
        helper.setFileNum(3);
        helper.convertNamToClo(QStringLiteral("Plexi Lead.nam"), [](const NamConvertResult&) {});
        fire(3, 0, 0);
        helper.convertNamToClo(QStringLiteral("Clean Twin.nam"), [](const NamConvertResult&) {});
        fire(2, 23, 68);
    });
}
