// The conversion helper's batch in the kit's progress dialog, as a capture screen shows it through
// the app's interactions port: opened for the first file, the bar and the status line follow the
// batch, closed when its last file ends.
#include "Views/Editor/capture_manager/conversion_progress_controller.h"
#include "dialog/dialog_helper.h"
#include "dialog/vx_overlay_interactions.h"
#include "model/VXAppModel.h"
#include "res/assets.h"
#include "support/TempDir.h"
#include "support/QtTestHelpers.h"
#include "thirdTools/EventBus/vx_events.h"
#include "ui/ui_helpers.h"
#include "utils/tc_helper.h"
#include "vx_components_package/vx_text.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Its start() drops the callback, so no timeout can run during a case and the batch moves only
// through the events the case fires.
class NoTimer final : public TcTimer {
public:
    void start(int, bool, std::function<void()>) override {}
    void stop() override {}
};

class AcceptingNative final : public TcNative {
public:
    // Null until the first conversion hands in its pointer, and ends() writes through it, so a
    // case must start a conversion before calling ends().
    uint64_t* length = nullptr;
    void* currentDevice() override { return this; }
    int namConvertCloData(void*, const QString&, const QString&, const QString&, uint8_t*, uint64_t* l) override
    {
        length = l;
        return 8840;
    }
};

// Drains the posted work before returning, so a case can check the dialog on the very next line.
void record(int64_t phase, int64_t done, int64_t total)
{
    VXMessageProcessEvent e;
    e.source = 111;
    e.phase = phase;
    e.done = done;
    e.total = total;
    GlobalEventBus::sharedInstance().event().fire(std::move(e));
    vxtest::drainPosted();
}

// The helper under test: built by each case with its stand-ins, dropped at its end.
std::unique_ptr<TcHelper> theHelper;

class ConversionDialog : public vxui::Window {
protected:
    AcceptingNative* native = nullptr;
    vxtest::TempDir support;
    std::unique_ptr<VXOverlayInteractions> ports;
    std::unique_ptr<ConversionProgressController> screen;
    void SetUp() override
    {
        vxui::Window::SetUp();
        Assets::setSupportFolder(QString::fromStdString(support.path().string()));
        VXAppModel::reset();
        auto n = std::make_unique<AcceptingNative>();
        // Taken before the move below: the helper owns the object from then on, and this pointer
        // is good only until theHelper is reset.
        native = n.get();
        theHelper = std::make_unique<TcHelper>(GlobalEventBus::sharedInstance().event(), std::move(n),
                                               [] { return std::make_unique<NoTimer>(); });
        helper().init();
        ports = std::make_unique<VXOverlayInteractions>(window.get());
        screen = std::make_unique<ConversionProgressController>(helper(), *ports);
    }
    void TearDown() override
    {
        // Reverse of the order in SetUp: the controller was built on references to the helper and
        // the ports, so it goes before both.
        screen.reset();
        ports.reset();
        theHelper.reset();
        Assets::setSupportFolder({});
        vxui::Window::TearDown();
    }
    static TcHelper& helper() { return *theHelper; }
    // Null when no modal is open and also when the topmost one is of another type.
    LinearProgressDialog* dialog() const
    {
        auto top = host->topmostModal();
        return top ? dynamic_cast<LinearProgressDialog*>(top->content()) : nullptr;
    }
    bool shows(const QString& text) const
    {
        // Uses dialog() unchecked, so a case asserts that it is not null first.
        for (auto* t : dialog()->findChildren<VXText*>())
            if (t->text() == text)
                return true;
        return false;
    }
    void ends(bool withCapture)
    {
        // Stored before the events go out, so a handler that reads the length while record()
        // drains finds the final value.
        std::atomic_ref<uint64_t>(*native->length).store(withCapture ? 8840 : 0);
        if (withCapture)
            record(2, -1, -1);
        record(withCapture ? 3 : -1, 0, 0);
    }
};

TEST_F(ConversionDialog, FollowsTheBatchAndClosesAfterItsLastFile)
{
    helper().setFileNum(2);
    helper().convertNamToClo(QStringLiteral("/m/1.nam"), [](const NamConvertResult&) {});
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(shows(QStringLiteral("Converting")));
    record(2, 1, 2);
    // The bar covers the whole batch: half of the first of two files is (0 + 1/2) / 2 = 0.25,
    // while the status line counts finished files only, hence 0 / 2.
    EXPECT_DOUBLE_EQ(dialog()->bar()->value(), 0.25);
    EXPECT_EQ(dialog()->statusText()->text(), QStringLiteral("0 / 2"));
    ends(true);
    // The second file keeps the same dialog.
    helper().convertNamToClo(QStringLiteral("/m/2.nam"), [](const NamConvertResult&) {});
    ASSERT_NE(dialog(), nullptr);
    // One layer means the second file did not stack another dialog on the first.
    EXPECT_EQ(host->layers().size(), 1);
    record(2, 0, 4);
    EXPECT_EQ(dialog()->statusText()->text(), QStringLiteral("1 / 2"));
    // The user cannot close it.
    escape();
    EXPECT_NE(dialog(), nullptr);
    // The last file ends without a capture, and that still completes the batch and closes the
    // dialog.
    ends(false);
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(ConversionDialog, TitleInChinese)
{
    // Switched before the conversion starts, since that is what opens the dialog with its title.
    chinese();
    helper().setFileNum(1);
    helper().convertNamToClo(QStringLiteral("/m/1.nam"), [](const NamConvertResult&) {});
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(shows(QStringLiteral("正在转换")));
    ends(false);
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(ConversionDialog, GoesWithTheScreenThatShowsIt)
{
    helper().setFileNum(2);
    helper().convertNamToClo(QStringLiteral("/m/1.nam"), [](const NamConvertResult&) {});
    ASSERT_NE(dialog(), nullptr);
    // Dropped while the first of two files is still running, so the dialog closes because of the
    // controller and not because the batch ended.
    screen.reset();
    EXPECT_EQ(dialog(), nullptr);
    // The helper outlives the controller here, so these events arrive with no screen left to
    // follow them.
    ends(false);
}

} // namespace
