// The capture manager's rules against a recording processor: slot names by catalogue, select
// mode and the tool bar, a free slot's menu, rename, the single delete that waits for its
// acknowledgement (and its time-out), the batch delete followed by identity, and the export's
// refusals.
#include "QtTestHelpers.h"
#include "RecordingInteractions.h"
#include "Views/Editor/tone_catch_manage/tone_catch_manage_controller.h"
#include "model/VXAppModel.h"
#include "model/VXBaseDefine.h"
#include "model/VXCaptureList.h"
#include "model/VXConnectedDevice.h"
#include "model/VXDeviceSession.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "model/VXUserIRList.h"
#include "usb_tools/VXMIDIMessage.h"
#include "usb_tools/VXReplyRouter.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using vxtest::RecordingInteractions;
using Kind = RecordingInteractions::Kind;

// Goes through the application's own converter, so the expected bytes in these tests follow the
// same four-byte form as the real messages.
VXByteList le32(int64_t v) { return coverIntToList4(v); }

// Joins byte lists in the order given. An acknowledgement is built this way from four-byte
// numbers, for example operation address, result and slot for 12 bytes.
VXByteList cat(std::initializer_list<VXByteList> parts)
{
    VXByteList out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The capture list answer: `names` (slot -> name, others unnamed) and the used slots.
VXByteList listAnswer(int slots, const std::map<int, std::string>& names, std::initializer_list<int> used)
{
    // Each slot takes 18 bytes: first a block of 17-byte names, then one used flag per slot. With
    // 30 slots that is 540 bytes. Slot 4's name starts at byte 68 and its flag is byte 510 + 4 =
    // 514. A name longer than 17 characters would run into the next slot's field.
    VXByteList b(size_t(slots) * 18, 0);
    for (const auto& [slot, name] : names)
        std::copy(name.begin(), name.end(), b.begin() + slot * 17);
    // The flags are set apart from the names, so a test can have a used slot without a name, such
    // as slot 20 in the select mode test.
    for (int u : used)
        b[size_t(slots) * 17 + size_t(u)] = 1;
    return b;
}

// Runs the controller against a real application model whose transport only records. Nothing
// answers by itself: a test has to feed each list and acknowledgement through answerList() and
// ack().
class CaptureManager : public ::testing::Test {
protected:
    struct Sent {
        uint32_t address;
        VXByteList bytes;
    };
    // Messages in sending order, filled by the transport of the current model and emptied by
    // build().
    std::vector<Sent> sent;
    std::unique_ptr<VXAppModel> root;
    RecordingInteractions ui;
    int localImports = 0;

    void SetUp() override { build(QStringLiteral("V1.1.1")); }
    // The model's transport writes into this fixture, so the model is destroyed here while the
    // members it uses still exist.
    void TearDown() override { root.reset(); }

    void build(const QString& firmware)
    {
        // The old model goes before the record is emptied, so nothing it might send while closing
        // down is counted for the new one.
        root.reset();
        sent.clear();
        VXAppModelOptions options;
        // A message without a payload, or with one that cannot be turned into bytes, is still
        // recorded with its address and an empty list. Returning true tells the model that the
        // sending worked.
        options.transport = [this](uint32_t address, const std::optional<VXPayloadMap>& payload, int) {
            const auto bytes = payload ? VXMessageManager::instance().makeDataList(*payload) : std::optional<VXByteList>();
            sent.push_back({address, bytes.value_or(VXByteList())});
            return true;
        };
        root = std::make_unique<VXAppModel>(std::move(options));
        root->connectedDevice().setModel(VXDeviceModel::qx720);
        // The firmware version decides the number of slots and their default names, so it is set
        // before a test makes a controller or feeds a list.
        root->connectedDevice().setFirmwareVersion(firmware);
    }
    // The services refer to objects inside the current model, so a controller must be gone before
    // build() or TearDown() replaces it. The default of 5000 ms keeps resends out of tests that do
    // not wait for them.
    std::unique_ptr<ToneCatchManageController> controller(int deleteTimeoutMs = 5000)
    {
        VXAppModel& r = *root;
        ToneCatchManageController::Services s{
            r.captures(), r.connectedDevice(),
            VXOperateServices{r.presetLibrary(), r.captures(), r.userIRs(), r.presetLinks(), r.deviceSession(),
                              r.connectedDevice()},
            ui, [this] { ++localImports; }};
        // The second number is the count of repeats after the first sending, so an unanswered
        // delete is sent 1 + 3 = 4 times.
        s.deleteTiming = VXModelOperate::Timing{deleteTimeoutMs, 3};
        return std::make_unique<ToneCatchManageController>(s);
    }
    // Enters at the router, as a list from the processor would, so the model's own parsing is part
    // of each test.
    void answerList(const VXByteList& list) { root->router().analysisData(0x7000003, list); }
    // An operation's answer begins with the address of the operation it belongs to, then the
    // result, where 1 is success and 0 a refusal. Some answers add the slot.
    void ack(VXByteList bytes) { root->router().analysisData(0x6000000, bytes); }
    std::vector<Sent> to(uint32_t address) const
    {
        std::vector<Sent> out;
        for (const auto& s : sent)
            if (s.address == address)
                out.push_back(s);
        return out;
    }
    QStringList names(const ToneCatchManageController& c) const
    {
        QStringList out;
        for (const auto& r : c.rows())
            out << r.name;
        return out;
    }
};

TEST_F(CaptureManager, RowsAreNamedByTheCatalogueVersion)
{
    struct Case {
        QString firmware;
        int rows;
        QString unnamed4;
    };
    for (const Case& k : {Case{QStringLiteral("V1.1.1"), 30, QStringLiteral("Dodod Evuda 5")},
                          Case{QStringLiteral("V1.3.5"), 10, QStringLiteral("Vedo Dadez 5")}}) {
        SCOPED_TRACE(k.firmware.toStdString());
        build(k.firmware);
        auto c = controller();
        // The list must have the row count of the firmware under test, 540 bytes for 30 slots and
        // 180 for 10, because the flags start right after the last name. Only slot 0 is named, so
        // row 4 has to fall back to its default.
        answerList(listAnswer(k.rows, {{0, "Crunch"}}, {0}));
        const auto rows = c->rows();
        ASSERT_EQ(rows.size(), k.rows);
        EXPECT_EQ(rows[0].name, QStringLiteral("Crunch"));
        EXPECT_EQ(rows[4].name, k.unnamed4);
        // Default names count from one, so slot 4 ends in 5. The row and the capture model must
        // agree on it.
        EXPECT_EQ(root->captures().defaultName(4), k.unnamed4);
    }
}

TEST_F(CaptureManager, SelectModeListsTheUsedSlotsAndItsButtonsActOnlyWithATick)
{
    auto c = controller();
    // Slot 20 is used but has no name: the rows of select mode must follow the used flags, not the
    // names.
    answerList(listAnswer(30, {{1, "A"}, {6, "B"}}, {1, 6, 20}));
    // The spy is made after the list has arrived, so the one signal counted below belongs to the
    // change of mode alone.
    QSignalSpy changed(c.get(), &ToneCatchManageController::changed);
    c->setSelectMode(true);
    EXPECT_EQ(changed.count(), 1);
    QList<int> listed;
    for (const auto& r : c->rows())
        listed << r.slot;
    EXPECT_EQ(listed, (QList<int>{1, 6, 20}));
    EXPECT_FALSE(c->anyTicked());
    // Both actions are called directly with no tick set, so the controller itself has to refuse
    // them before it asks or sends anything.
    c->deleteTicked();
    c->exportTicked();
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(ui.all(Kind::confirm).empty()) << "nothing ticked: no delete question";
    c->tick(20, true);
    c->tick(6, true);
    EXPECT_TRUE(c->anyTicked());
    // Slots come back in ascending order, although 20 was ticked before 6.
    EXPECT_EQ(c->tickedSlots(), (QList<int>{6, 20}));
    // Ticks belong to slots: a new list keeps them.
    answerList(listAnswer(30, {{1, "A"}, {6, "B2"}}, {1, 6, 20}));
    EXPECT_EQ(c->tickedSlots(), (QList<int>{6, 20}));
    c->setSelectMode(false);
    EXPECT_FALSE(c->anyTicked()) << "\"Finished\" clears every tick";
    EXPECT_EQ(c->rows().size(), 30);
}

TEST_F(CaptureManager, AFreeSlotsMenuDoesNothing)
{
    auto c = controller();
    answerList(listAnswer(30, {}, {2}));
    // Slot 3 has no used flag. The four entries are then called in spite of the inactive menu,
    // which shows that each one checks the slot itself.
    EXPECT_FALSE(c->menuActive(3));
    EXPECT_TRUE(c->menuActive(2));
    c->menuExport(3);
    c->menuRename(3);
    c->menuUpload(3);
    c->menuDelete(3);
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_TRUE(sent.empty());
}

TEST_F(CaptureManager, RenameRefusesAnEmptyNameOrOneSpaceAndSendsAnyOther)
{
    struct Case {
        QString typed;
        bool sent;
    };
    // Only the empty text and exactly one space are refused. Two spaces pass, so the check must
    // not be replaced by one that trims the text.
    for (const Case& k : {Case{QString(), false}, Case{QStringLiteral(" "), false}, Case{QStringLiteral("  "), true},
                          Case{QStringLiteral("Lead"), true}}) {
        SCOPED_TRACE(k.typed.toStdString());
        build(QStringLiteral("V1.1.1"));
        // The recorder belongs to the fixture and survives build(), so it is emptied here or the
        // single toast expected below would include those of earlier cases.
        ui.shown.clear();
        auto c = controller();
        answerList(listAnswer(30, {{4, "Old"}}, {4}));
        c->menuRename(4);
        const auto* prompt = ui.open(Kind::prompt);
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->title, QStringLiteral("Rename"));
        EXPECT_EQ(prompt->initial, QStringLiteral("Old"));
        EXPECT_EQ(prompt->text, QStringLiteral("1-16 characters/numbers"));
        prompt->accept(k.typed);
        const auto toast = ui.all(Kind::toast);
        ASSERT_EQ(toast.size(), 1u);
        if (!k.sent) {
            EXPECT_EQ(toast[0]->text, QStringLiteral("input content cannot be empty"));
            EXPECT_EQ(toast[0]->toastKind, VXToastKind::hint);
            // A refused name must leave both the processor and the row as they were.
            EXPECT_TRUE(to(0x7000002).empty());
            EXPECT_EQ(c->rows()[4].name, QStringLiteral("Old"));
            continue;
        }
        ASSERT_EQ(to(0x7000002).size(), 1u);
        // The name field has a fixed 16 bytes filled up with zeros. "Lead" gives 4 letters and 12
        // zeros, and with the slot number the message has 20 bytes.
        VXByteList name(16, 0);
        const QByteArray typed = k.typed.toLatin1();
        std::copy(typed.begin(), typed.end(), name.begin());
        EXPECT_EQ(to(0x7000002)[0].bytes, cat({le32(4), name})) << "{id int 4, name 16}";
        // No acknowledgement is fed in this test: unlike the delete, a rename reports success as
        // soon as it is sent.
        EXPECT_EQ(toast[0]->text, QStringLiteral("Rename Success"));
        EXPECT_EQ(c->rows()[4].name, k.typed) << "the row shows the new name at once";
    }
}

TEST_F(CaptureManager, ASingleDeleteChangesTheRowAtOnceAndSaysSoOnlyAfterTheAcknowledgement)
{
    auto c = controller();
    answerList(listAnswer(30, {{3, "Bright"}}, {3}));
    c->menuDelete(3);
    const auto* ask = ui.open(Kind::confirm);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->title, QStringLiteral("Delete"));
    EXPECT_EQ(ask->text, QStringLiteral("Are you sure to clear the selected clone file(s)?"));
    ask->confirm();
    ASSERT_EQ(to(0x7000001).size(), 1u);
    // The whole message is the slot number in four bytes.
    EXPECT_EQ(to(0x7000001)[0].bytes, le32(3));
    // The row falls back to the default name of slot 3, which ends in 4, before any answer has
    // come.
    EXPECT_EQ(c->rows()[3].name, QStringLiteral("Dodod Evuda 4"));
    EXPECT_FALSE(c->rows()[3].used);
    EXPECT_TRUE(ui.all(Kind::toast).empty()) << "no success before the processor confirmed it";
    ack(cat({le32(0x7000000), le32(1), le32(3)})); // another operation's answer
    // The right operation with result 0 does not count as success, and it does not end the waiting
    // either, since the next answer is still accepted.
    ack(cat({le32(0x7000001), le32(0)}));           // refused
    EXPECT_TRUE(ui.all(Kind::toast).empty());
    // This answer names no slot. Operation address and result are all there is to match it by.
    ack(cat({le32(0x7000001), le32(1)})); // the delete's 8 bytes
    ASSERT_EQ(ui.all(Kind::toast).size(), 1u);
    EXPECT_EQ(ui.all(Kind::toast)[0]->text, QStringLiteral("Delete Success"));
    EXPECT_EQ(ui.all(Kind::toast)[0]->toastKind, VXToastKind::success);
}

TEST_F(CaptureManager, AnUnacknowledgedSingleDeleteTimesOutAndAsksForTheList)
{
    // A short time-out lets the sending and its three repeats run out well within the 3000 ms
    // allowed below.
    auto c = controller(40);
    answerList(listAnswer(30, {}, {3}));
    // Drops what was sent so far, so the counts below belong to the delete alone.
    sent.clear();
    c->menuDelete(3);
    ui.open(Kind::confirm)->confirm();
    ASSERT_TRUE(vxtest::spinUntil([&] { return !ui.all(Kind::toast).empty(); }, 3000));
    EXPECT_EQ(ui.all(Kind::toast)[0]->text, QStringLiteral("Data transfer timeout. Please try again."));
    EXPECT_EQ(ui.all(Kind::toast)[0]->toastKind, VXToastKind::error);
    EXPECT_EQ(to(0x7000001).size(), 4u) << "sent, then three times again";
    // The row was already cleared when the delete was sent, so after a time-out only a fresh list
    // can tell whether the slot was really emptied.
    EXPECT_EQ(to(0x7000003).size(), 1u) << "the processor's list shows what it holds";
    EXPECT_EQ(ui.all(Kind::toast).size(), 1u);
}

TEST_F(CaptureManager, ABatchDeleteCountsItsAcknowledgementsAndIgnoresAnotherOperation)
{
    auto c = controller();
    answerList(listAnswer(30, {}, {1, 4, 7}));
    c->setSelectMode(true);
    // Ticked out of order on purpose: the first delete sent below must be for slot 1, the lowest.
    for (int s : {7, 1, 4})
        c->tick(s, true);
    c->deleteTicked();
    ui.open(Kind::confirm)->confirm();
    const auto* progress = ui.open(Kind::progress);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->title, QStringLiteral("Delete"));
    QStringList statuses;
    // Connected after the delete has begun, so the first text recorded is the one caused by the
    // first acknowledgement.
    QObject::connect(progress->progress.get(), &VXProgressInteraction::statusChanged,
                     [&](const QString& s) { statuses << s; });

    // Another delete of the same kind, started elsewhere, ends first: none of the manager's.
    VXAppModel& r = *root;
    VXModelOperate other({9}, VXModelOperate::kDeleteCapture,
                         VXOperateServices{r.presetLibrary(), r.captures(), r.userIRs(), r.presetLinks(),
                                           r.deviceSession(), r.connectedDevice()});
    // One delete is out while three are ticked: the next slot waits for the acknowledgement of the
    // one before.
    ASSERT_EQ(to(0x7000001).size(), 1u);
    EXPECT_EQ(to(0x7000001)[0].bytes, le32(1));
    // The three answers are identical because they carry no slot, so progress can only come from
    // counting them.
    for (int i = 0; i < 3; ++i)
        ack(cat({le32(0x7000001), le32(1)}));
    EXPECT_EQ(statuses, (QStringList{"1 / 3", "2 / 3", "3 / 3"}));
    EXPECT_FALSE(progress->isOpen());
    EXPECT_EQ(to(0x7000003).size(), 1u) << "the list is asked for again";
    const auto* done = ui.open(Kind::confirm);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->title, QStringLiteral("Delete Success"));
    EXPECT_FALSE(done->cancellable);
    EXPECT_FALSE(c->anyTicked());
    EXPECT_TRUE(c->selectMode()) << "select mode stays";
    // The other operation starting and ending now changes nothing here.
    other.startOperate();
    ack(cat({le32(0x7000001), le32(1)}));
    EXPECT_EQ(other.status(), VXModelOperate::done);
    // The two are the question and the success message. The finished batch must not take the other
    // operation's answer as its own and report again.
    EXPECT_EQ(ui.all(Kind::confirm).size(), 2u);
}

TEST_F(CaptureManager, ExportAndUploadRefuseAnEmptySelectionAndACancelledFolderSendsNothing)
{
    int uploads = 0;
    auto c = controller();
    answerList(listAnswer(30, {}, {2}));
    c->startExport({});
    c->uploadToneCatch({});
    ASSERT_EQ(ui.all(Kind::toast).size(), 2u);
    for (const auto* t : ui.all(Kind::toast)) {
        EXPECT_EQ(t->text, QStringLiteral("Please select a clone file"));
        EXPECT_EQ(t->toastKind, VXToastKind::error);
    }
    EXPECT_EQ(uploads, 0);
    c->menuExport(2);
    const auto* pick = ui.open(Kind::pick);
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->pickMode, VXFilePick::Mode::folder);
    // An empty result stands for a cancelled folder choice. The export must stop there, before it
    // asks the processor for data or shows progress.
    pick->onPicked({});
    EXPECT_TRUE(to(0x7000000).empty());
    EXPECT_TRUE(ui.all(Kind::progress).empty());
}

TEST_F(CaptureManager, ImportFromLocalOpensTheImportAndWithoutTheCommunityTheCloudEntriesAreHidden)
{
    auto c = controller();
    c->importFromLocal();
    EXPECT_EQ(localImports, 1);
    // The fixture's services end with the local import callback and give nothing for the
    // community, which is what turns both cloud entries off.
    EXPECT_FALSE(c->canUpload());
    EXPECT_FALSE(c->canImportFromCloud());
}

} // namespace
