// The firmware page under the offscreen platform: Browse and Update Now clicked as a user would,
// with the picker seam scripted; what the page shows follows its controller's signal.
#include "UpdateRig.h"

#include "Views/AppBar/vx_app_bar.h"
#include "Views/AppBar/vx_main_page.h"
#include "Views/Global/update/firmware_page.h"
#include "main/main_page_controller.h"
#include "Views/Global/update/firmware_page_controller.h"
#include "support/RecordingBrowser.h"
#include "support/RecordingInteractions.h"

#include "vx_components_package/vx_text.h"

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QTest>

using namespace vxtest;
using Kind = RecordingInteractions::Kind;

namespace {

// Clicks and types on the real firmware page and checks how its labels, red dot, prompts and
// outgoing messages respond. The fixture places a controller between the update rig and the page;
// the tests act on the widgets or change the record, then read the result. Prompts and opened
// links land in the two recording ports instead of on the screen. AppBarCheck leaves that page out
// and builds whole main pages, so the update check runs unprompted against the scripted server
// answer.
class FirmwarePageView : public UpdateRig {
protected:
    void SetUp() override
    {
        // The base rig comes first because the controller's services are taken from its root and
        // its record.
        UpdateRig::SetUp();
        controller = std::make_unique<FirmwarePageController>(FirmwarePageController::Services{
            record(), root->connectedDevice(), root->deviceSession(), updates(), ui, browser});
        page = std::make_unique<FirmwarePage>(*controller);
        page->resize(950, 640);
        // A Qt child widget reports isVisible() as false while its window is hidden, so the red
        // dot checks need the page shown.
        page->show();
    }
    void TearDown() override
    {
        // Reverse of SetUp: the page was built on the controller, and the controller on services
        // that the base rig tears down.
        page.reset();
        controller.reset();
        UpdateRig::TearDown();
    }
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // The QFile closes as it leaves scope, so the bytes are on disk before a test hands the
        // path to the page.
        return path;
    }

    RecordingInteractions ui;
    RecordingBrowser browser;
    std::unique_ptr<FirmwarePageController> controller;
    std::unique_ptr<FirmwarePage> page;
};

TEST_F(FirmwarePageView, BrowseTableThroughThePicker)
{
    struct Case {
        const char* name;
        QString path;
        bool accepted;
    };
    // The accepted file stands last: the refused rows expect a version line with nothing after the
    // colon, which fits only while no file has been taken.
    const std::vector<Case> cases = {
        {"upper-case extension", file(QStringLiteral("update.BIN"), firmwareBytes("QX720")), false},
        {"another model", file(QStringLiteral("other.bin"), firmwareBytes("QX640")), false},
        {"good", file(QStringLiteral("good.bin"), firmwareBytes("QX720")), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = page->pathField()->text();
        QTest::mouseClick(page->browseButton(), Qt::LeftButton);
        const auto* picker = ui.open(Kind::pick);
        ASSERT_TRUE(picker) << "the browse button opens the picker";
        picker->pickPaths({c.path});
        if (c.accepted) {
            EXPECT_EQ(page->pathField()->text(), c.path);
            EXPECT_EQ(page->pickedVersionText(), QStringLiteral("Firmware Version: V 1.2.7"));
        } else {
            // A refused file must leave the field as it was, not clear it.
            EXPECT_EQ(page->pathField()->text(), before);
            EXPECT_EQ(page->pickedVersionText(), QStringLiteral("Firmware Version: "));
        }
    }
}

TEST_F(FirmwarePageView, UpdateNowTable)
{
    // The name ends in .img and the row still expects the jump, so typing a path is not held to
    // the .bin ending here.
    const QString good = file(QStringLiteral("typed.img"), firmwareBytes("QX720"));
    struct Case {
        const char* name;
        QString typed;
        bool jumps;
    };
    // The good path must stay last. The refused rows expect nothing sent at all, and the loop does
    // not empty the list of sent messages between rows.
    const std::vector<Case> cases = {
        {"empty", QString(), false},
        {"missing", dir.filePath(QStringLiteral("nothing.bin")), false},
        {"typed good path", good, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->pathField()->clear();
        QTest::keyClicks(page->pathField(), c.typed);
        // For the empty row no key is pressed; clear() alone has to bring the controller's path
        // back to empty. A null QString equals an empty one, so the comparison holds.
        EXPECT_EQ(controller->path(), c.typed) << "the typed path reaches the controller";
        QTest::mouseClick(page->updateNowButton(), Qt::LeftButton);
        if (c.jumps) {
            EXPECT_EQ(sentTo(0x500000E), 1u);
            EXPECT_EQ(ui.openCount(Kind::busy), 1u);
        } else {
            EXPECT_EQ(sent.size(), 0u);
            ASSERT_TRUE(ui.open(Kind::confirm));
            EXPECT_EQ(ui.open(Kind::confirm)->text,
                      QStringLiteral("Please check the file path you want to update and try again. "));
            ui.open(Kind::confirm)->confirm();
        }
    }
}

TEST_F(FirmwarePageView, VersionAndRedDotFollowTheRecord)
{
    record().setFirwareVersion(QStringLiteral("V1.0.6"));
    EXPECT_EQ(page->versionText(), QStringLiteral("Current firmware version: V1.0.6"));
    EXPECT_FALSE(page->updateDot()->isVisible());
    // Only the second flag lights this dot: (false, true) shows it and (true, false) hides it
    // again.
    record().setUpdateFlags(false, true);
    EXPECT_TRUE(page->updateDot()->isVisible());
    record().setUpdateFlags(true, false);
    EXPECT_FALSE(page->updateDot()->isVisible());
}

TEST_F(FirmwarePageView, StepTwoFollowsTheModel)
{
    setProcessor(VXDeviceModel::qx510, QStringLiteral("V1.0.0"));
    EXPECT_TRUE(page->stepTwo()->text().contains(QStringLiteral("middle and the right footswitches")));
    setProcessor(VXDeviceModel::qx640, QStringLiteral("V1.0.0"));
    EXPECT_TRUE(page->stepTwo()->text().contains(QStringLiteral("3, 4 footswitches")));
}

TEST_F(FirmwarePageView, CheckUpdateAndTheSupportLinkAreWired)
{
    server.script(kUpdatePath, StandInReply::json(updateAnswer("1.3.0", "1.0.0")));
    QTest::mouseClick(page->checkButton(), Qt::LeftButton);
    EXPECT_EQ(ui.openCount(Kind::busy), 1u);
    // The answer arrives through the event loop, so the test has to spin it until the busy notice
    // is followed by a prompt.
    ASSERT_TRUE(spinUntil([&] { return ui.open(Kind::confirm) != nullptr; }, 5000));
    QTest::mouseClick(page->supportLink(), Qt::LeftButton);
    EXPECT_EQ(browser.opened.size(), 1);
}

// The app bar's silent check: each main page (once per connection) asks once, and the Global
// Settings tab's red dot shows what the answer says.
class AppBarCheck : public UpdateRig {};

TEST_F(AppBarCheck, EachAppBarChecksOnceAndTheRedDotFollows)
{
    // A plain widget stands in for page 0, so the main page can be built without that page's real
    // content.
    VXMainPage::setPageFactory(0, [](VXAppModel&, VXInteractions&, QWidget* parent) { return new QWidget(parent); });
    server.script(kUpdatePath, StandInReply::json(updateAnswer("1.3.0", "1.0.5")));
    setProcessor(VXDeviceModel::qx720, QStringLiteral("V1.0.4"));
    RecordingInteractions ui;
    MainPageController tabs;
    {
        VXMainPage page(tabs, *root, ui);
        ASSERT_TRUE(server.waitForRequests(1));
        // The answer's 1.0.5 is above the processor's V1.0.4, so new firmware is flagged, while
        // its 1.3.0 raises no software flag.
        ASSERT_TRUE(spinUntil([&] { return record().hasNewFirmware(); }, 5000));
        EXPECT_FALSE(record().hasNewSoftware());
        EXPECT_TRUE(page.appBar()->tab(MainPageController::globalSettings)->hasUpdateIcon());
        // Leaves time for a second request to show up; without the wait, a count of one would
        // prove little.
        spinFor(100);
        EXPECT_EQ(server.requestsTo(kUpdatePath).size(), 1) << "once per app bar";
    }
    // The next connection's bar clears the dots first and sets them from its own answer.
    server.script(kUpdatePath, StandInReply::json(updateAnswer("1.3.0", "1.0.0")).after(300));
    // The answer is held back for 300 ms, so the two checks right after construction see the
    // cleared state and not the result of the new answer.
    VXMainPage again(tabs, *root, ui);
    EXPECT_FALSE(record().hasNewFirmware());
    EXPECT_FALSE(again.appBar()->tab(MainPageController::globalSettings)->hasUpdateIcon());
    // The count runs over both pages: one request from the first bar and one from this one.
    ASSERT_TRUE(server.waitForRequests(2));
    // Outlasts the 300 ms delay, so the answer has been handled. Its 1.0.0 is below V1.0.4, and
    // the flag must stay down.
    spinFor(500);
    EXPECT_FALSE(record().hasNewFirmware());
    VXMainPage::setPageFactory(0, {});
}

} // namespace
