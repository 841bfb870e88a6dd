// The user IR import end to end: WAV files picked in the dialog's controller go through the
// library's normalisation and the real device link into the emulated processor, which checks each
// write's sum before it stores it; a silent processor and one unplugged mid-import.
#include "RecordingInteractions.h"
#include "Views/Editor/ir_manager_page/ir_import_dialog_controller.h"
#include "WavBuilder.h"
#include "model/VXDeviceSession.h"
#include "model/VXUserIRList.h"
#include "support/LinkRig.h"
#include "utils/vx_task_manager.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using emu::Bytes;
using vxtest::RecordingInteractions;
using Kind = RecordingInteractions::Kind;

// Left and right channels of 24-bit samples, each kept under half scale: the normalisation's way
// through floats may lose a least significant bit of larger positive values.
std::vector<int32_t> leftChannel(int n)
{
    // The values run from -1500000 to 1499999, and half of the 24-bit scale is 4194304. Sample 0
    // is -1500000 and sample 1 is -1492081, so neighbours differ and a shifted or dropped sample
    // would show.
    std::vector<int32_t> v;
    for (int i = 0; i < n; ++i)
        v.push_back((i * 7919) % 3000000 - 1500000);
    return v;
}

Bytes stereo24(const std::vector<int32_t>& left)
{
    Bytes data;
    for (size_t i = 0; i < left.size(); ++i) {
        // The right channel is made from the left but differs from it: -1500000 on the left gives
        // 762345 on the right. Mixed or swapped channels would therefore fail the comparison. Each
        // sample is written as its three low bytes, lowest first, so -1500000 becomes A0 1C E9.
        for (int32_t s : {left[i], int32_t(-left[i] / 2 + 12345)})
            for (int k = 0; k < 3; ++k)
                data.push_back(uint8_t(uint32_t(s) >> (8 * k)));
    }
    return vxtest::WavBuilder().fmt(1, 2, 44100, 24).chunk("data", data).bytes();
}

class IrImportEndToEnd : public ::testing::Test {
protected:
    std::unique_ptr<LinkRig> rig;
    // Works on the ports owned by the rig, so it has to be made after the rig and destroyed before
    // it.
    std::unique_ptr<emu::EmulatedProcessor> proc;
    RecordingInteractions ui;
    QTemporaryDir dir;

    void SetUp() override
    {
        rig = std::make_unique<LinkRig>(40, LinkRig::Sink::model);
        // The processor is attached before connect() so that there is something to answer the
        // connection.
        proc = std::make_unique<emu::EmulatedProcessor>(*rig->ports, "Oriska II Marun");
        ASSERT_TRUE(rig->connect());
        rig->root->userIRs().requestNames();
        // The import dialog takes its rows from the name list. Each test therefore starts only
        // when all 50 names have arrived over the link.
        ASSERT_TRUE(vxtest::spinUntil([&] { return rig->root->userIRs().names().size() == 50; }, 5000));
    }
    void TearDown() override
    {
        proc.reset();
        rig.reset();
    }
    QString file(const QString& name, const Bytes& bytes)
    {
        const QString path = dir.filePath(name);
        // The file object closes at the end of this function, which flushes the data before the
        // controller opens the path.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        return path;
    }
    std::unique_ptr<IRImportDialogController> controller(IR_ImportTask::Timing timing = {})
    {
        // Overrides the start delay whatever timing the test passed. The other timer values stay
        // as given.
        timing.startDelayMs = 0;
        VXAppModel& root = *rig->root;
        // The real normalisation is plugged in here, and the services refer to objects inside the
        // rig's model, so a controller must not outlive the rig.
        IRImportDialogController::Services s{root.taskQueue(), root.userIRs(), root.deviceSession(), ui,
                                             [](const QString& path) { return DeviceManager::getNormalWav(path); },
                                             timing};
        return std::make_unique<IRImportDialogController>(s);
    }
    size_t writesReceived() const
    {
        size_t n = 0;
        // Counts writes as they reach the processor, including repeats and those it leaves
        // unanswered.
        for (const auto& p : proc->received())
            n += p.address == 0x4000000 ? 1 : 0;
        return n;
    }
    const RecordingInteractions::Shown* lastConfirm() const
    {
        // Searches from the newest prompt back and gives null as long as none was shown, which the
        // tests use as their waiting condition.
        for (auto it = ui.shown.rbegin(); it != ui.shown.rend(); ++it)
            if (it->kind == Kind::confirm)
                return &*it;
        return nullptr;
    }
};

TEST_F(IrImportEndToEnd, AStereoFileBecomesUserIr3FromItsLeftChannel)
{
    const auto left = leftChannel(1500);
    auto c = controller();
    ASSERT_TRUE(c->takeFiles({file(QStringLiteral("Stereo Cab.wav"), stereo24(left))}));
    c->tick(3, true);
    ASSERT_TRUE(c->import());
    ASSERT_TRUE(vxtest::spinUntil([&] { return lastConfirm() != nullptr; }, 20000));
    EXPECT_EQ(lastConfirm()->text, QStringLiteral("Import Success"));

    Bytes stored;
    proc->withState([&](emu::State& s) { stored = s.userIrData[3]; });
    ASSERT_EQ(stored.size(), 8192u); // the processor checked the sum before it stored anything
    Bytes expected;
    // The processor keeps samples as four bytes, so the 24-bit value is sign-extended: A0 1C E9
    // gains a fourth byte FF. The 1500 samples fill 6000 bytes, and the remaining 2192 of the 8192
    // must be zero.
    for (int32_t v : left)
        for (int k = 0; k < 4; ++k)
            expected.push_back(uint8_t(uint32_t(v) >> (8 * k)));
    expected.resize(8192, 0);
    EXPECT_EQ(stored, expected);
    const auto got = proc->received();
    const auto write = std::find_if(got.begin(), got.end(), [](const auto& p) { return p.address == 0x4000000; });
    ASSERT_NE(write, got.end());
    // On the wire user slots are numbered from 30, so slot 3 is written as 33.
    EXPECT_EQ(emu::getLE(write->payload, 0, 4), 33);
    // The list the dialog shows was refreshed by the answer to the request at the end.
    EXPECT_EQ(rig->root->userIRs().names().at(3).name, QStringLiteral("Stereo Cab"));
}

TEST_F(IrImportEndToEnd, A16Bit48kFileIsNormalisedAndWritten)
{
    auto c = controller();
    const Bytes wav = vxtest::WavBuilder().fmt(1, 1, 48000, 16).data16(960).bytes();
    ASSERT_TRUE(c->takeFiles({file(QStringLiteral("Small.wav"), wav)}));
    // With one file, selecting all ticks just the lowest slot, which is why slot 0 is checked
    // below.
    c->setAllSelect(true);
    ASSERT_TRUE(c->import());
    ASSERT_TRUE(vxtest::spinUntil([&] { return lastConfirm() != nullptr; }, 20000));
    EXPECT_EQ(lastConfirm()->text, QStringLiteral("Import Success"));
    // Resampling changes the sample values, so only the name and the full length of the stored
    // data are checked.
    proc->withState([&](emu::State& s) {
        EXPECT_EQ(s.userIrNames[0], "Small");
        EXPECT_EQ(s.userIrData[0].size(), 8192u);
    });
    EXPECT_EQ(rig->root->userIRs().names().at(0).name, QStringLiteral("Small"));
}

TEST_F(IrImportEndToEnd, ASilentProcessorGetsFourWritesAndTheTimeOutAlert)
{
    proc->setAckFault(0x4000000, {emu::AckFault::Missing, -1, 0});
    IR_ImportTask::Timing t;
    // Four periods of 600 ms come to about 2.4 seconds, well inside the limit of the wait for the
    // alert.
    t.resendMs = 600;
    auto c = controller(t);
    ASSERT_TRUE(c->takeFiles({file(QStringLiteral("Quiet.wav"),
                                   vxtest::WavBuilder().fmt(1, 1, 44100, 24).chunk("data", Bytes(30, 1)).bytes())}));
    c->tick(5, true);
    QSignalSpy close(c.get(), &IRImportDialogController::closeRequested);
    ASSERT_TRUE(c->import());
    ASSERT_TRUE(vxtest::spinUntil([&] { return lastConfirm() != nullptr; }, 20000));
    EXPECT_EQ(lastConfirm()->text, QStringLiteral("Data transfer timeout. Please try again."));
    // The count is taken at the processor's end of the link, where the last write may arrive after
    // the alert is already shown, so it is waited for.
    ASSERT_TRUE(vxtest::spinUntil([&] { return writesReceived() == 4; }, 5000));
    lastConfirm()->confirm();
    EXPECT_EQ(close.count(), 1);
}

TEST_F(IrImportEndToEnd, UnpluggedMidImportEndsWithoutACrash)
{
    auto c = controller();
    QStringList paths;
    for (int i = 0; i < 3; ++i)
        paths << file(QStringLiteral("F%1.wav").arg(i), stereo24(leftChannel(2000)));
    ASSERT_TRUE(c->takeFiles(paths));
    c->setAllSelect(true);
    QSignalSpy close(c.get(), &IRImportDialogController::closeRequested);
    ASSERT_TRUE(c->import());
    // Waits until at least one write has arrived, so the unplugging falls inside the import and
    // not before it.
    ASSERT_TRUE(vxtest::spinUntil([&] { return writesReceived() >= 1; }, 20000));
    proc->unplug();
    // The close request has to come without anyone answering a prompt, and the import must leave
    // no task in the queue.
    ASSERT_TRUE(vxtest::spinUntil([&] { return close.count() == 1; }, 10000));
    EXPECT_EQ(rig->root->taskQueue().count(), 0);
}

} // namespace
