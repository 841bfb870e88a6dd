// The community's pre-listen: a downloaded patch file written into the processor's edit buffer
// (0x1000001 {FF FF FF FF, stream}), running once acknowledged, ended by 0x5000016 once; a new
// pre-listen ends the one before first, its waiting write too; refusals send nothing.
#include "PatchFilesSupport.h"
#include "PatchListFixture.h"

#include "model/PreListenerManage.h"

#include <QSignalSpy>

namespace {

// Each test makes its own manager, starts it on a patch file written to dir, and plays the
// processor by hand with ack(). The outcome is read from the manager's state and from sent.
class PreListen : public PatchListTest {
protected:
    vxtest::TempDir dir;
    // The manager gets a callback that reads this through the fixture, so a change counts even
    // after make(). The manager must not outlive the fixture.
    bool online = true;
    // The long default keeps resends out of tests that count messages. Tests about resending pass
    // 40 ms, so that several time-outs fit into a short wait.
    std::unique_ptr<PreListenerManage> make(int itemTimeoutMs = 5000)
    {
        auto m = std::make_unique<PreListenerManage>(services(), root->outbox(), [this] { return online; });
        m->setTiming({itemTimeoutMs, 3});
        m->setSettleMs(PreListenerManage::kSettleMs);
        return m;
    }
    QString patch(const char* name)
    {
        return patchfiles::patchFile(dir, std::string(name) + ".prst", patchfiles::stream(QString::fromLatin1(name)));
    }
    // The patch name a write into the edit buffer carries.
    static bool writes(const SentMessage& m, const VXByteList& stream)
    {
        // -1 in four bytes is FF FF FF FF and stands where a write to a stored patch has its
        // index.
        return m.bytes == concat({coverIntToList4(-1), stream});
    }
};

TEST_F(PreListen, TheFileGoesIntoTheEditBufferIsHeardOnceAcknowledgedAndEndsOnce)
{
    auto m = make();
    QSignalSpy changed(m.get(), &PreListenerManage::changed);
    ASSERT_EQ(m->startListener(patch("Blues")), PreListenerManage::Start::started);
    ASSERT_EQ(sentTo(0x1000001).size(), 1u);
    EXPECT_TRUE(writes(sentTo(0x1000001)[0], patchfiles::stream(QStringLiteral("Blues"))))
        << "{FF FF FF FF, stream}";
    EXPECT_EQ(m->state(), PreListenerManage::State::idle) << "not before the processor took it";
    // The -1 names the edit buffer again, matching the index in the write.
    ack(0x1000001, 1, -1);
    EXPECT_EQ(m->state(), PreListenerManage::State::running);
    EXPECT_GE(changed.count(), 2);
    m->cancelListener();
    m->cancelListener();
    // The first cancel already returned the manager to idle, so the second finds nothing to end.
    ASSERT_EQ(sentTo(0x5000016).size(), 1u) << "cancelling twice ends it once";
    EXPECT_EQ(sentTo(0x5000016)[0].kind, 18);
    EXPECT_EQ(m->state(), PreListenerManage::State::idle);
}

TEST_F(PreListen, ANewPreListenWhileOneIsHeardEndsItFirstAndWritesTheNewPatchAfterThePause)
{
    auto m = make();
    m->startListener(patch("Blues"));
    ack(0x1000001, 1, -1);
    ASSERT_EQ(m->state(), PreListenerManage::State::running);
    // Leaves only what the second start sends, so the order can be read from sent[0].
    sent.clear();
    ASSERT_EQ(m->startListener(patch("Jazz")), PreListenerManage::Start::started);
    // Exactly one message at this point also shows that the new patch is still held back by the
    // pause.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].address, 0x5000016u) << "the end goes first";
    EXPECT_EQ(m->state(), PreListenerManage::State::idle);
    ASSERT_TRUE(vxtest::spinUntil([&] { return sentTo(0x1000001).size() == 1; }, 2000));
    EXPECT_TRUE(writes(sentTo(0x1000001)[0], patchfiles::stream(QStringLiteral("Jazz"))));
    EXPECT_EQ(m->state(), PreListenerManage::State::idle) << "until the new write is acknowledged";
    ack(0x1000001, 1, -1);
    EXPECT_EQ(m->state(), PreListenerManage::State::running);
}

TEST_F(PreListen, ANewPreListenWhileTheLastWriteWaitsEndsThatWriteSoItIsNotSentAgain)
{
    auto m = make(40);
    m->startListener(patch("Blues"));
    // Used only to attach the spy. After the next start the test reads the spy and not this
    // pointer, so the operation need not survive.
    VXModelOperate* first = m->operation();
    ASSERT_NE(first, nullptr);
    QSignalSpy firstEnded(first, &VXModelOperate::ended);
    ASSERT_EQ(sentTo(0x1000001).size(), 1u);
    m->startListener(patch("Jazz"));
    EXPECT_EQ(firstEnded.count(), 1) << "the waiting write ends at once";
    EXPECT_TRUE(sentTo(0x5000016).empty()) << "nothing was heard yet: nothing to end on the processor";
    // Long enough for the old write's resends and the new write's.
    QTest::qWait(400);
    const auto w = sentTo(0x1000001);
    ASSERT_GE(w.size(), 2u);
    EXPECT_TRUE(writes(w[0], patchfiles::stream(QStringLiteral("Blues"))));
    // Only write 0 may be the old patch; a resend of it would appear among the later ones. Their
    // number depends on timing, so it is bounded from below only.
    for (size_t i = 1; i < w.size(); ++i)
        EXPECT_TRUE(writes(w[i], patchfiles::stream(QStringLiteral("Jazz")))) << "write " << i << " is the old patch";
}

TEST_F(PreListen, ACancelWhileTheWriteWaitsEndsItSoALateAcknowledgementStartsNothing)
{
    // The first round cancels a write that has been sent and waits for its acknowledgement. The
    // second cancels one that has not been sent yet, because the pause after ending "Blues" is
    // still running.
    for (const bool settling : {false, true}) {
        SCOPED_TRACE(settling ? "during the pause after ending another" : "while the write waits");
        sent.clear();
        auto m = make(40);
        if (settling) {
            m->startListener(patch("Blues"));
            ack(0x1000001, 1, -1);
            ASSERT_EQ(m->state(), PreListenerManage::State::running);
        }
        m->startListener(patch("Jazz"));
        // In the second round this also removes the message that ended "Blues", so the check below
        // sees only what the cancel itself sends.
        sent.clear();
        QSignalSpy changed(m.get(), &PreListenerManage::changed);
        m->cancelListener();
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(m->operation(), nullptr);
        EXPECT_TRUE(sentTo(0x5000016).empty()) << "nothing was heard yet";
        ack(0x1000001, 1, -1);
        // Has to outlast both the 40 ms time-out and the settle pause; otherwise a write that was
        // still to come would go unnoticed.
        QTest::qWait(200);
        EXPECT_EQ(m->state(), PreListenerManage::State::idle);
        EXPECT_TRUE(sentTo(0x1000001).empty()) << "neither resent nor written after the pause";
        m->cancelListener();
        EXPECT_EQ(changed.count(), 1) << "a second cancel changes nothing";
    }
}

TEST_F(PreListen, WithoutNetworkOrWithoutAPatchNothingIsSent)
{
    struct Case {
        const char* what;
        bool online;
        bool patch;
        PreListenerManage::Start answer;
    };
    // Each case breaks one condition and keeps the other, so the answer can have only one cause.
    for (const Case& k : {Case{"no network", false, true, PreListenerManage::Start::noNetwork},
                          Case{"not a patch file", true, false, PreListenerManage::Start::notAPatch}}) {
        SCOPED_TRACE(k.what);
        sent.clear();
        online = k.online;
        auto m = make();
        // The second file has the right ending but plain text inside, so it is refused for its
        // contents.
        const QString path = k.patch ? patch("Blues") : patchfiles::write(dir, "notes.prst", QByteArray("hello"));
        EXPECT_EQ(m->startListener(path), k.answer);
        EXPECT_TRUE(sent.empty());
        EXPECT_EQ(m->state(), PreListenerManage::State::idle);
    }
}

} // namespace
