// Capture files into capture slots: the record that goes out (exactly the 8840 capture bytes),
// which captures may be sent, which answers confirm a write, and the sequencer's steps, refusals,
// resends and time-out against a recording processor with scaled timers.
#include "QtTestHelpers.h"
#include "RecordingInteractions.h"
#include "Views/Editor/ir_manager_page/slot_selection.h"
#include "Views/Editor/tone_catch_manage/capture_import_dialog_controller.h"
#include "capture/CaptureRecord.h"
#include "model/VXAppModel.h"
#include "model/VXBaseDefine.h"
#include "model/VXCaptureList.h"
#include "model/VXConnectedDevice.h"
#include "model/VXToneCatchImport.h"
#include "usb_tools/VXMIDIMessage.h"
#include "usb_tools/VXReplyRouter.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <limits>

#include <gtest/gtest.h>

namespace {

// Checks the way of a capture from raw bytes to a confirmed slot in layers: first the record,
// sending and answer rules, then VXToneCatchImportUtils, then the dialog controller that drives
// it. The sequence tests run on a VXAppModel whose transport records messages and returns true, so
// nothing answers by itself; a test plays the processor by pushing replies into the router.
// Replies are handled during that call, so the next write can be looked for right after answer().
// The dialog fixture inherits this setup and adds recorded prompts and real files in a temporary
// folder.
VXByteList le32(int64_t v) { return coverIntToList4(v); }

// Joins the parts in order; an empty part adds nothing. Replies are built from four-byte words
// this way: address, result and slot make 12 bytes, and leaving out the slot gives the 8-byte
// form.
VXByteList cat(std::initializer_list<VXByteList> parts)
{
    VXByteList out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// An intact capture (CRC by the record's own routine); `fill` goes into the extension.
VXByteList intactCapture(uint8_t fill = 0)
{
    // Zero bytes read as the double 0.0, so the coefficient at kOffFilter1Num is a finite number
    // until withNaN overwrites it.
    VXByteList c(vxcapture::kRecordSize, 0);
    std::fill(c.begin() + vxcapture::kOffExtend, c.end(), fill);
    const VXByteList size = le32(8840);
    std::copy(size.begin(), size.end(), c.begin() + 4);
    const VXByteList ext = le32(8704); // the current layout's extension
    std::copy(ext.begin(), ext.end(), c.begin() + vxcapture::kOffExtLength);
    // Stored last, when the contents are final. Tests that want a damaged capture flip a bit after
    // this, while withSize and withNaN store the CRC again so that a different rule has to refuse
    // them.
    EXPECT_TRUE(vxcapture::storeCaptureCrc(c.data(), c.size()));
    return c;
}

// The 8872 bytes are a 32-byte prefix and the 8840 of the capture. Bytes 0 and 1 hold the sum, 2
// and 3 are zero, 4 to 7 hold the slot, 8 to 27 the name padded with zeros, and 28 to 31 the value
// 1. "Lead" takes four of the 20 name bytes, hence the 16 zeros.
TEST(CaptureRecord, Slot4LeadIsTheCaptureAfterItsPrefix)
{
    const VXByteList file = intactCapture(3);
    const VXByteList r = VXCaptureList::makeToneCatchRecord(4, file, QStringLiteral("Lead"));
    ASSERT_EQ(r.size(), 8872u);
    EXPECT_EQ(VXByteList(r.begin() + 2, r.begin() + 4), (VXByteList{0, 0}));
    EXPECT_EQ(VXByteList(r.begin() + 4, r.begin() + 8), (VXByteList{4, 0, 0, 0}));
    EXPECT_EQ(VXByteList(r.begin() + 8, r.begin() + 12), (VXByteList{'L', 'e', 'a', 'd'}));
    EXPECT_EQ(VXByteList(r.begin() + 12, r.begin() + 28), VXByteList(16, 0));
    EXPECT_EQ(VXByteList(r.begin() + 28, r.begin() + 32), (VXByteList{1, 0, 0, 0}));
    // The sum starts at byte 4, so it leaves out its own two bytes and takes in the slot, the name
    // and the whole capture. The low 16 bits are kept, low byte first: a total of 0x12345 is
    // stored as 0x45, 0x23. The 32-bit total cannot overflow, as 8868 bytes of 255 come to
    // 2261340.
    uint32_t sum = 0;
    for (size_t i = 4; i < r.size(); ++i)
        sum += r[i];
    EXPECT_EQ(r[0] | r[1] << 8, int(sum & 0xFFFF));
}

// The text in `what` is streamed into the failure message, because the generated test name carries
// just an index.
struct SendableCase {
    const char* what;
    VXByteList file;
    bool sendable;
};

class CaptureSendable : public ::testing::TestWithParam<SendableCase> {};

TEST_P(CaptureSendable, OnlyAWholeFiniteCurrentCaptureLeaves)
{
    EXPECT_EQ(VXCaptureList::captureSendable(GetParam().file), GetParam().sendable) << GetParam().what;
}

// The buffer keeps its 8840 bytes and the field at byte 4 alone disagrees. Without the CRC being
// stored again, the case could be refused for its CRC and would prove nothing about the size rule.
VXByteList withSize(int32_t size)
{
    VXByteList c = intactCapture();
    const VXByteList s = le32(size);
    std::copy(s.begin(), s.end(), c.begin() + 4);
    vxcapture::storeCaptureCrc(c.data(), c.size());
    return c;
}

// memcpy places the eight bytes without asking the offset to be aligned for a double. With the CRC
// stored again, size and checksum both hold and the refusal has to come from the coefficient.
VXByteList withNaN()
{
    VXByteList c = intactCapture();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::memcpy(c.data() + vxcapture::kOffFilter1Num, &nan, sizeof nan);
    vxcapture::storeCaptureCrc(c.data(), c.size());
    return c;
}

// A file may be longer than its capture: 8840 + 100 = 8940 bytes still pass. The cut-short case is
// the reverse, 8000 bytes whose size field still says 8840.
INSTANTIATE_TEST_SUITE_P(
    CaptureImport, CaptureSendable,
    ::testing::Values(SendableCase{"intact", intactCapture(), true},
                      SendableCase{"intact with bytes after it", cat({intactCapture(), VXByteList(100, 7)}), true},
                      SendableCase{"a changed byte", [] { auto c = intactCapture(); c[500] ^= 1; return c; }(), false},
                      SendableCase{"size field 8000 (its CRC holds over 8000 bytes)", withSize(8000), false},
                      SendableCase{"cut short", [] { auto c = intactCapture(); c.resize(8000); return c; }(), false},
                      SendableCase{"a coefficient that is not a number", withNaN(), false},
                      SendableCase{"nothing", VXByteList(), false}));

struct AnswerCase {
    const char* what;
    VXByteList ack;
    int result;
};

class CaptureAnswers : public ::testing::TestWithParam<AnswerCase> {};

// The second argument is the slot being waited for, 5 in all cases. 1 means written, 0 refused,
// and -1 that the message does not answer this write, so the waiting goes on and no failure is
// counted.
TEST_P(CaptureAnswers, AWriteIsConfirmedByItsAddressResultAndSlot)
{
    EXPECT_EQ(VXCaptureList::captureWriteResult(GetParam().ack, 5), GetParam().result) << GetParam().what;
}

// The four -1 cases all carry result 1, so a check of the result alone would take them for
// success. Eight bytes are not enough even with the right address, because the slot is missing.
INSTANTIATE_TEST_SUITE_P(
    CaptureImport, CaptureAnswers,
    ::testing::Values(AnswerCase{"written", cat({le32(0x7000000), le32(1), le32(5)}), 1},
                      AnswerCase{"refused", cat({le32(0x7000000), le32(0), le32(5)}), 0},
                      AnswerCase{"another slot", cat({le32(0x7000000), le32(1), le32(4)}), -1},
                      AnswerCase{"the delete's 8 bytes", cat({le32(0x7000001), le32(1)}), -1},
                      AnswerCase{"8 bytes of the write", cat({le32(0x7000000), le32(1)}), -1},
                      AnswerCase{"another operation", cat({le32(0x4000000), le32(1), le32(5)}), -1}));

class CaptureImportSequence : public ::testing::Test {
protected:
    struct Sent {
        uint32_t address;
        VXByteList bytes;
    };
    // Holds messages of whatever address in the order of sending; writes() picks out the capture
    // writes.
    std::vector<Sent> sent;
    std::unique_ptr<VXAppModel> root;

    void SetUp() override
    {
        VXAppModelOptions options;
        // The lambda appends to the fixture's sent, so the model must not outlive the fixture.
        // Returning true reports the message as sent. A message without a payload, or whose
        // payload gives no bytes, is kept with an empty list.
        options.transport = [this](uint32_t address, const std::optional<VXPayloadMap>& payload, int) {
            const auto bytes = payload ? VXMessageManager::instance().makeDataList(*payload) : std::optional<VXByteList>();
            sent.push_back({address, bytes.value_or(VXByteList())});
            return true;
        };
        root = std::make_unique<VXAppModel>(std::move(options));
        root->connectedDevice().setModel(VXDeviceModel::qx720);
        root->connectedDevice().setFirmwareVersion(QStringLiteral("V1.1.1"));
        // Later tests build on this number: 31 files are one too many, and the slot list fed to
        // the router is laid out for 30. A fatal failure here keeps the test body from running.
        ASSERT_EQ(root->captures().slotCount(), 30);
    }
    // Runs before any member is destroyed, including those of the derived dialog fixture, so the
    // model goes while sent, ui and the temporary folder still exist.
    void TearDown() override { root.reset(); }

    // Returns copies taken at the time of the call, so a test has to call it again after an answer
    // to see the next write.
    std::vector<Sent> writes() const
    {
        std::vector<Sent> out;
        for (const auto& s : sent)
            if (s.address == 0x7000000)
                out.push_back(s);
        return out;
    }
    // The reply comes in on 0x6000000 and names the write's own address in its first word, which
    // ties it to the operation. answer(9) gives the words 0x7000000, 1, 9; a result of 0 plays a
    // refusal.
    void answer(int slot, int result = 1)
    {
        root->router().analysisData(0x6000000, cat({le32(0x7000000), le32(result), le32(slot)}));
    }
    // datas and ids are paired by position, and the names C0, C1 and so on are made to the same
    // length. With Timing{resendMs, 3} an unanswered item goes out once and then three more times.
    // The default of 5000 ms keeps resends out of tests that answer at once.
    std::unique_ptr<VXToneCatchImportUtils> sequencer(QList<VXByteList> datas, QList<int> ids, int resendMs = 5000)
    {
        QStringList names;
        for (int i = 0; i < ids.size(); ++i)
            names << QStringLiteral("C%1").arg(i);
        return std::make_unique<VXToneCatchImportUtils>(root->captures(), root->deviceSession(), datas, ids, names,
                                                        VXToneCatchImportUtils::Timing{resendMs, 3});
    }
};

TEST_F(CaptureImportSequence, AnItemThatIsNotIntactIsSkippedAndListed)
{
    VXByteList bad = intactCapture();
    bad[300] ^= 1;
    auto s = sequencer({intactCapture(1), bad, intactCapture(2)}, {2, 5, 9});
    QSignalSpy stepped(s.get(), &VXToneCatchImportUtils::stepped);
    s->startImport();
    // Item 0 goes out during startImport, and the next one stays back until its answer: one write
    // is outstanding at a time.
    ASSERT_EQ(writes().size(), 1u);
    EXPECT_EQ(writes()[0].bytes.size(), 8872u);
    EXPECT_EQ(CoverCharListToInt(VXByteSpan(writes()[0].bytes).subspan(4, 4), 4), 2);
    answer(2);
    ASSERT_EQ(writes().size(), 2u); // the second was refused without a message
    EXPECT_EQ(CoverCharListToInt(VXByteSpan(writes()[1].bytes).subspan(4, 4), 4), 9);
    // index() counts items, not slots: with item 1 passed over, the waiting item is 2, which is
    // meant for slot 9. At the end it equals the item count, 3. failed() lists item positions too.
    EXPECT_EQ(s->index(), 2);
    answer(9);
    EXPECT_EQ(s->state(), VXToneCatchImportUtils::done);
    EXPECT_EQ(s->index(), 3);
    EXPECT_EQ(s->failed(), QList<int>{1});
    // Two steps for three items: the answer for slot 2 leads from item 0 straight to item 2, and
    // the answer for slot 9 ends the import. The skipped item gives no step of its own.
    EXPECT_EQ(stepped.count(), 2);
}

TEST_F(CaptureImportSequence, OnlyTheAnswerOfTheWaitingWriteCounts)
{
    auto s = sequencer({intactCapture(1), intactCapture(2)}, {3, 4});
    // Slot and result would fit item 0, yet an answer from before the start must leave no trace:
    // the item still has to be sent and waited for.
    answer(3); // nothing is waiting yet
    s->startImport();
    root->router().analysisData(0x6000000, cat({le32(0x7000001), le32(1)})); // a delete's 8 bytes
    answer(4);                                                                // another slot
    root->router().analysisData(0x6000000, cat({le32(0x7000000), le32(1)})); // no slot
    EXPECT_EQ(s->index(), 0);
    EXPECT_EQ(writes().size(), 1u);
    // A refusal is final for its item: it is listed and the next item goes out at once, with no
    // resend.
    answer(3, 0); // refused by the processor
    EXPECT_EQ(s->failed(), QList<int>{0});
    ASSERT_EQ(writes().size(), 2u);
    answer(4);
    EXPECT_EQ(s->state(), VXToneCatchImportUtils::done);
    EXPECT_EQ(s->failed(), QList<int>{0});
}

TEST_F(CaptureImportSequence, EveryItemRefusedSendsNothingAndEndsWithOneStep)
{
    auto s = sequencer({VXByteList(10, 0), withNaN()}, {0, 1});
    QSignalSpy stepped(s.get(), &VXToneCatchImportUtils::stepped);
    s->startImport();
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(s->state(), VXToneCatchImportUtils::done);
    EXPECT_EQ(s->failed(), (QList<int>{0, 1}));
    // Without a write there is no answer to wait for, so the end has to come out of startImport
    // itself. A listener hears one step, not one for each refused item.
    EXPECT_EQ(stepped.count(), 1);
}

TEST_F(CaptureImportSequence, AnUnansweredItemIsSentFourTimesThenTheImportTimesOut)
{
    // One send and three resends, 40 ms apart, make the four writes expected below. The limit of
    // 3000 ms leaves ample room for a slow machine.
    auto s = sequencer({intactCapture(1)}, {6}, 40);
    QSignalSpy stepped(s.get(), &VXToneCatchImportUtils::stepped);
    s->startImport();
    ASSERT_TRUE(vxtest::spinUntil([&] { return stepped.count() == 1; }, 3000));
    EXPECT_EQ(s->state(), VXToneCatchImportUtils::timedOut);
    ASSERT_EQ(writes().size(), 4u);
    for (const auto& w : writes())
        EXPECT_EQ(w.bytes, writes()[0].bytes);
    // After the time-out no item is waiting, so even an answer with the right slot must not cause
    // a second step.
    answer(6); // too late
    EXPECT_EQ(stepped.count(), 1);
}

TEST_F(CaptureImportSequence, TheProcessorGoingAwayEndsIt)
{
    auto s = sequencer({intactCapture(1), intactCapture(2)}, {1, 2});
    QSignalSpy stepped(s.get(), &VXToneCatchImportUtils::stepped);
    s->startImport();
    // This call ends the import on the spot, long before the 5000 ms timer. The first item is
    // still unanswered, so the state is timedOut and not done.
    root->router().resetCurrentPatch();
    EXPECT_EQ(s->state(), VXToneCatchImportUtils::timedOut);
    EXPECT_EQ(stepped.count(), 1);
}

// ---- the capture import dialog's rules -------------------------------------------------------

TEST(CaptureImportNames, SuffixesGoByExactCaseAndNamesKeep16Characters)
{
    // One suffix is removed, so "Blues.tone.clo" keeps its ".tone", and ".CLO" in capitals is no
    // suffix at all. The 19 letters A to S are cut after P, the 16th. The optional pointer reports
    // that the name was that of a model file.
    bool model = false;
    EXPECT_EQ(CaptureImportDialogController::captureName(QStringLiteral("Blues.tone.clo")), QStringLiteral("Blues.tone"));
    EXPECT_EQ(CaptureImportDialogController::captureName(QStringLiteral("A.CLO")), QStringLiteral("A.CLO"));
    EXPECT_EQ(CaptureImportDialogController::captureName(QStringLiteral("Lead.tone")), QStringLiteral("Lead"));
    EXPECT_EQ(CaptureImportDialogController::captureName(QStringLiteral("ABCDEFGHIJKLMNOPQRS.clo")), QStringLiteral("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(CaptureImportDialogController::captureName(QStringLiteral("Plexi.nam"), &model), QStringLiteral("Plexi"));
    EXPECT_TRUE(model);
}

class CaptureImportDialog : public CaptureImportSequence {
protected:
    vxtest::RecordingInteractions ui;
    QTemporaryDir dir;

    // f is closed, and so flushed, when it goes out of scope at the return, so takeFiles can read
    // the complete file straight away.
    QString file(const QString& name, const VXByteList& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        return path;
    }
    std::unique_ptr<CaptureImportDialogController> controller(CaptureImportDialogController::Mode mode)
    {
        // The empty fourth service means no converter, so the tests using this helper do not go on
        // to import model files.
        CaptureImportDialogController::Services s{root->captures(), root->deviceSession(), ui, {},
                                                  VXToneCatchImportUtils::Timing{5000, 3}};
        return std::make_unique<CaptureImportDialogController>(s, mode);
    }
    const vxtest::RecordingInteractions::Shown* lastConfirm() const
    {
        for (auto it = ui.shown.rbegin(); it != ui.shown.rend(); ++it)
            if (it->kind == vxtest::RecordingInteractions::Kind::confirm)
                return &*it;
        return nullptr;
    }
};

TEST_F(CaptureImportDialog, MoreFilesThanSlotsAndGivenModelFilesAreRefused)
{
    QStringList many;
    for (int i = 0; i < 31; ++i)
        many << file(QStringLiteral("C%1.clo").arg(i), intactCapture());
    // 31 files against 30 slots refuse the whole selection. The same controller then takes the
    // first 30, so a refusal leaves it usable.
    auto c = controller(CaptureImportDialogController::Mode::pickLocal);
    EXPECT_FALSE(c->takeFiles(many));
    EXPECT_EQ(lastConfirm()->title, QStringLiteral("Warning"));
    EXPECT_EQ(lastConfirm()->text, QStringLiteral("The number of clone files cannot exceed 30"));
    EXPECT_FALSE(lastConfirm()->cancellable);
    EXPECT_TRUE(c->takeFiles(many.mid(0, 30)));

    // One model file among given paths refuses the whole selection, the intact A.clo included.
    auto given = controller(CaptureImportDialogController::Mode::givenPaths);
    EXPECT_FALSE(given->takeFiles({file(QStringLiteral("A.clo"), intactCapture()), file(QStringLiteral("M.nam"), {'{', '}'})}));
    EXPECT_EQ(lastConfirm()->title, QStringLiteral("Wrong file type"));
    // Picked locally, a model file passes.
    auto picked = controller(CaptureImportDialogController::Mode::pickLocal);
    EXPECT_TRUE(picked->takeFiles({file(QStringLiteral("A.clo"), intactCapture()), file(QStringLiteral("M.nam"), {'{', '}'})}));
}

TEST_F(CaptureImportDialog, AnOccupiedSlotIsConfirmedAndAPartialFailureListsTheFiles)
{
    // The list is 30 * 18 = 540 bytes, and its last 30 are the used flags. They begin at byte 30 *
    // 17 = 510, so slot 5 has its flag at 515.
    root->router().analysisData(0x7000003, [] {
        VXByteList list(30 * 18, 0);
        list[30 * 17 + 5] = 1; // slot 5 holds a capture
        return list;
    }());
    ASSERT_EQ(root->captures().stateOf(5).value_or(0), 1);
    VXByteList bad = intactCapture();
    bad[200] ^= 1;
    auto c = controller(CaptureImportDialogController::Mode::pickLocal);
    ASSERT_TRUE(c->takeFiles({file(QStringLiteral("One.clo"), intactCapture(1)), file(QStringLiteral("Two.clo"), bad),
                              file(QStringLiteral("Three.clo"), intactCapture(3))}));
    EXPECT_EQ(c->countText(), QStringLiteral("Select Location (0 / 3)"));
    for (int slot : {2, 5, 9})
        c->tick(slot, true);
    // import() returns true although nothing has left yet: slot 5 is occupied, so the first write
    // waits until the prompt is confirmed.
    ASSERT_TRUE(c->import());
    EXPECT_TRUE(writes().empty());
    ASSERT_NE(lastConfirm(), nullptr);
    EXPECT_EQ(lastConfirm()->text, QStringLiteral("Caution!\nThe existing clone file will be overwritten!\nAre you sure to continue?"));
    lastConfirm()->confirm();
    ASSERT_EQ(writes().size(), 1u);
    answer(2);
    ASSERT_EQ(writes().size(), 2u); // Two.clo was refused before sending
    answer(9);
    ASSERT_NE(c->sequencer(), nullptr);
    EXPECT_EQ(c->sequencer()->failed(), QList<int>{1});
    const auto* end = lastConfirm();
    EXPECT_EQ(end->title, QStringLiteral("Successfully imported 2 files"));
    EXPECT_TRUE(end->text.startsWith(QStringLiteral("Two.clo, ")));
    QSignalSpy close(c.get(), &CaptureImportDialogController::closeRequested);
    end->confirm();
    EXPECT_EQ(close.count(), 1);
}

TEST_F(CaptureImportDialog, ModelFilesAreConvertedOneAfterTheOtherBeforeAnythingIsSent)
{
    struct Call {
        QString path;
        int batch;
        std::function<void(const VXByteList&)> done;
    };
    // Conversions are noted here and not run; the test ends one by calling its done, which lets it
    // look at the state in between. The vector is declared before the controller and so outlives
    // it.
    std::vector<Call> calls;
    CaptureImportDialogController::Services s{root->captures(), root->deviceSession(), ui,
                                              [&](const QString& path, int batch, auto done) {
                                                  calls.push_back({path, batch, std::move(done)});
                                              },
                                              VXToneCatchImportUtils::Timing{5000, 3}};
    CaptureImportDialogController c(s, CaptureImportDialogController::Mode::pickLocal);
    ASSERT_TRUE(c.takeFiles({file(QStringLiteral("M1.nam"), {'{', '}'}), file(QStringLiteral("A.clo"), intactCapture(1)),
                             file(QStringLiteral("M2.nam"), {'{', '}'})}));
    EXPECT_EQ(c.names(), (QStringList{"M1", "A", "M2"}));
    for (int slot : {0, 1, 2})
        c.tick(slot, true);
    ASSERT_TRUE(c.import());
    ASSERT_EQ(calls.size(), 1u) << "one conversion at a time";
    EXPECT_TRUE(calls[0].path.endsWith(QStringLiteral("M1.nam")));
    EXPECT_EQ(calls[0].batch, 2) << "the batch is the dialog's model files";
    EXPECT_TRUE(c.importing());
    c.tick(5, true);
    EXPECT_EQ(c.selection()->selectedCount(), 3) << "the ticks stay while the import runs";
    // Delivering the first result starts the next conversion within the call. A.clo stands between
    // the two model files but needs none, so M2.nam follows.
    calls[0].done(intactCapture(9));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[1].path.endsWith(QStringLiteral("M2.nam")));
    EXPECT_TRUE(writes().empty()) << "nothing is sent before every model file is converted";
    calls[1].done({}); // not converted: its own bytes stay and are refused
    ASSERT_EQ(writes().size(), 1u);
    const VXByteList expected = intactCapture(9);
    ASSERT_EQ(writes()[0].bytes.size(), 32 + expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), writes()[0].bytes.begin() + 32))
        << "the converted capture, not the model file";
    // Slot 0 takes the converted M1 and slot 1 takes A.clo. Slot 2 needs no answer, since M2 still
    // has its two bytes, is refused before sending and is listed as item 2.
    answer(0);
    answer(1);
    ASSERT_NE(c.sequencer(), nullptr);
    EXPECT_EQ(c.sequencer()->failed(), QList<int>{2});
    EXPECT_TRUE(lastConfirm()->text.startsWith(QStringLiteral("M2.nam, ")));
}

} // namespace

