// The update check: the answer's reader, what it means against the editor's and the processor's
// versions, the request on the wire, and the service against the stand-in server (the red-dot
// flags, every kind of failed answer, the limits).
#include "UpdateRig.h"

#include <QElapsedTimer>
#include <QSignalSpy>

using namespace vxtest;

namespace {

// ---- the answer's reader -----------------------------------------------------------------------

TEST(UpdateAnswer, ReadsCodeEntriesAndTheOptionalDigest)
{
    // A digest has 64 hexadecimal digits. This one goes in as capitals and must come out in lower
    // case, while the five letters of the second entry are dropped without refusing that entry.
    const QByteArray digest(64, 'a');
    const auto answer = vxParseUpdateAnswer(
        R"({"code":200,"other":1,"data":[{"version":"1.3.1","fmwr_ver":"1.0.5,1.1.0","sha256":")" + digest.toUpper()
        + R"("},{"version":"1.2.0","fmwr_ver":"1.0.1","sha256":"short"}]})");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->code, 200);
    ASSERT_EQ(answer->entries.size(), 2u);
    EXPECT_EQ(answer->entries[0].version, QStringLiteral("1.3.1"));
    EXPECT_EQ(answer->entries[0].firmwareVersions, QStringLiteral("1.0.5,1.1.0"));
    EXPECT_EQ(answer->entries[0].sha256, QString::fromLatin1(digest)); // lower-cased
    EXPECT_TRUE(answer->entries[1].sha256.isEmpty());                 // not a digest: ignored
}

TEST(UpdateAnswer, RefusesWhatItCannotRead)
{
    // The reader converts nothing: a code in quotes and a version written as a number are both
    // refused. One bad entry refuses the whole answer, and a missing firmware text is as bad as
    // one of the wrong type. A refusal is an empty optional, unlike an answer whose code is not
    // 200.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"not JSON", "<html>502</html>"},
        {"a list", "[]"},
        {"no code", R"({"data":[]})"},
        {"code as text", R"({"code":"200","data":[]})"},
        {"no data", R"({"code":200})"},
        {"data not a list", R"({"code":200,"data":{}})"},
        {"entry not an object", R"({"code":200,"data":[1]})"},
        {"version a number", R"({"code":200,"data":[{"version":1.31,"fmwr_ver":"1.0.4"}]})"},
        {"firmware missing", R"({"code":200,"data":[{"version":"1.3.1"}]})"},
        {"firmware a list", R"({"code":200,"data":[{"version":"1.3.1","fmwr_ver":["1.0.4"]}]})"},
        {"too deep", deepJson(100)},
    };
    for (const auto& [name, body] : cases)
        EXPECT_FALSE(vxParseUpdateAnswer(body)) << name;
}

TEST(UpdateAnswer, AnotherCodeIsReadWithoutItsData)
{
    // With code 200 a data value that is not a list is refused, as in the table above; with
    // another code it is not looked at and the entries stay empty.
    const auto answer = vxParseUpdateAnswer(R"({"code":500,"data":"whatever"})");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->code, 500);
    EXPECT_TRUE(answer->entries.empty());
}

// ---- what an answer means --------------------------------------------------------------------

// The answers, the processor's firmware and the flags they give (editor 1.3.0).
struct FlagCase {
    const char* name;
    QByteArray body;
    const char* firmware;
    bool software;
    bool firmwareFlag;
};

// Shared by the pure comparison and by the service test, so that both are held to the same flags.
std::vector<FlagCase> flagTable()
{
    // Equal is not newer, and the two flags are independent. The firmware flag goes up if one
    // listed version beats the processor's own: against V1.0.6, 1.0.5 does not but 1.1.0 does.
    // Later entries count as well, and 1.4 beats 1.3.0 although it has fewer parts.
    return {
        {"newer app, same firmware", updateAnswer("1.3.1", "1.0.4"), "V1.0.4", true, false},
        {"newer app and firmware", updateAnswer("1.3.1", "1.0.4"), "V1.0.3", true, true},
        {"a later part is newer", updateAnswer("1.3.0", "1.0.5,1.1.0"), "V1.0.6", false, true},
        {"same app, older firmware listed", updateAnswer("1.3.0", "1.0.5"), "V1.0.6", false, false},
        {"beta letter dropped", updateAnswer("1.3.0", "1.0.7"), "B1.0.6", false, true},
        {"older app", updateAnswer("1.2.9", "1.0.0"), "V1.0.6", false, false},
        {"second entry newer",
         R"({"code":200,"data":[{"version":"1.3.0","fmwr_ver":"1.0.1"},{"version":"1.4","fmwr_ver":"2.0.0"}]})",
         "V1.0.6", true, true},
        {"empty data", R"({"code":200,"data":[]})", "V1.0.0", false, false},
    };
}

TEST(UpdateFindings, FlagTable)
{
    const std::vector<FlagCase> cases = flagTable();
    for (const FlagCase& c : cases) {
        const auto answer = vxParseUpdateAnswer(c.body);
        ASSERT_TRUE(answer) << c.name;
        const VXUpdateFindings f = vxEvaluateUpdate(*answer, QStringLiteral("1.3.0"), QString::fromLatin1(c.firmware));
        EXPECT_EQ(f.newSoftware, c.software) << c.name;
        EXPECT_EQ(f.newFirmware, c.firmwareFlag) << c.name;
    }
}

TEST(UpdateFindings, TheDigestIsThatOfTheFirstNewerApp)
{
    // Two different digests show which entry was used. The editor is 1.3.0, so the first entry is
    // not newer and is passed over with its digest; 1.3.2 is newer and gives b.
    const QByteArray a(64, 'a'), b(64, 'b');
    const auto answer = vxParseUpdateAnswer(R"({"code":200,"data":[{"version":"1.3.0","fmwr_ver":"1","sha256":")" + a
                                            + R"("},{"version":"1.3.2","fmwr_ver":"1","sha256":")" + b + R"("}]})");
    ASSERT_TRUE(answer);
    EXPECT_EQ(vxEvaluateUpdate(*answer, QStringLiteral("1.3.0"), QStringLiteral("V1.0.0")).installerSha256,
              QString::fromLatin1(b));
}

TEST(UpdateRequest, AddressPerModel)
{
    const QUrl base(QStringLiteral("https://update.example.com/"));
    // The whole address is compared once; the other models differ just in the number, 11, 12 or
    // 13, so their endings are enough.
    EXPECT_EQ(vxUpdateCheckUrl(VXDeviceModel::qx720, base).toString(),
              QStringLiteral("https://update.example.com/software_info/tp5/public/index.php?s=/getAppInfo/11/1.0.0"));
    EXPECT_TRUE(vxUpdateCheckUrl(VXDeviceModel::qx640, base).toString().endsWith(QStringLiteral("getAppInfo/12/1.0.0")));
    EXPECT_TRUE(vxUpdateCheckUrl(VXDeviceModel::qx510, base).toString().endsWith(QStringLiteral("getAppInfo/13/1.0.0")));
    // An invalid address is the refusal, both for a device without a number and for a base that is
    // not set.
    EXPECT_FALSE(vxUpdateCheckUrl(VXDeviceModel::none, base).isValid());
    EXPECT_FALSE(vxUpdateCheckUrl(VXDeviceModel::qx720, QUrl()).isValid());
    // The build's placeholder is no server.
    EXPECT_FALSE(vxUpdateCheckUrl(VXDeviceModel::qx720, QUrl(QStringLiteral("https://update.maker.invalid/"))).isValid());
}

TEST(UpdateBases, OnlyHttpsOrLoopbackHttp)
{
    // One row for each base, with the build's own source last. A source that cannot be used is
    // passed over for a later one in the same row.
    VXUpdateBaseSources sources[VXUpdateBases::count];
    sources[VXUpdateBases::update] = {QStringLiteral("http://updates.example.com/"), {}, QStringLiteral("https://u.example.com")};
    sources[VXUpdateBases::files] = {{}, QStringLiteral("http://127.0.0.1:8080/files"), {}};
    sources[VXUpdateBases::news] = {{}, {}, QStringLiteral("ftp://news.example.com")};
    sources[VXUpdateBases::firmwareSupport] = {{}, {}, QStringLiteral("https://www.example.com/support/fw")};
    sources[VXUpdateBases::installer] = {QStringLiteral("https://files.example.com/editor.pkg"), {}, {}};
    const VXUpdateBases bases = VXUpdateBases::resolve(sources);
    // Plain http to another host is skipped with a warning; the build's https is taken.
    EXPECT_EQ(bases.updateBase().toString(), QStringLiteral("https://u.example.com/"));
    // The slash missing from the source is added, so a relative path joined to the base lands
    // below files.
    EXPECT_EQ(bases.fileBase().toString(), QStringLiteral("http://127.0.0.1:8080/files/"));
    EXPECT_EQ(bases.file(QStringLiteral("prod/qx-720/QX-720.bin")).toString(),
              QStringLiteral("http://127.0.0.1:8080/files/prod/qx-720/QX-720.bin"));
    EXPECT_FALSE(bases.newsPage().isValid());
    EXPECT_EQ(bases.firmwareSupportPage().toString(), QStringLiteral("https://www.example.com/support/fw"));
    EXPECT_EQ(bases.installerUrl().toString(), QStringLiteral("https://files.example.com/editor.pkg"));
    // The http and the ftp source give one warning each; sources left empty give none.
    EXPECT_EQ(bases.warnings().size(), 2);
}

// ---- the service against the stand-in server --------------------------------------------------

class UpdateCheckService : public UpdateRig {};

TEST_F(UpdateCheckService, SilentCheckSetsTheRedDotFlagsFromTheTable)
{
    // The rows run on one rig, so flags raised by one row are still up when the next begins; the
    // silent check has to lower them itself.
    const std::vector<FlagCase> cases = flagTable();
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.name);
        server.script(kUpdatePath, StandInReply::json(c.body));
        setProcessor(VXDeviceModel::qx720, QString::fromLatin1(c.firmware));
        QSignalSpy ended(&updates(), &VXUpdateCheck::silentCheckFinished);
        updates().checkSilently();
        // Both flags go down at once, before the answer.
        EXPECT_FALSE(record().hasNewSoftware());
        EXPECT_FALSE(record().hasNewFirmware());
        ASSERT_TRUE(spinUntil([&] { return ended.count() == 1; }, 5000));
        // The signal's argument says whether the answer could be used, not whether something newer
        // was found: it is true for the empty list too.
        EXPECT_TRUE(ended.at(0).at(0).toBool());
        EXPECT_EQ(record().hasNewSoftware(), c.software);
        EXPECT_EQ(record().hasNewFirmware(), c.firmwareFlag);
    }
}

TEST_F(UpdateCheckService, RequestOnTheWireNamesTheModelAndCarriesNoExtraHeaders)
{
    const std::vector<std::pair<VXDeviceModel, QByteArray>> cases = {
        {VXDeviceModel::qx720, "s=/getAppInfo/11/1.0.0"},
        {VXDeviceModel::qx640, "s=/getAppInfo/12/1.0.0"},
        {VXDeviceModel::qx510, "s=/getAppInfo/13/1.0.0"},
    };
    server.script(kUpdatePath, StandInReply::json(updateAnswer("1.3.0", "1.0.0")));
    for (const auto& [model, query] : cases) {
        setProcessor(model, QStringLiteral("V1.0.0"));
        // The server keeps the requests of earlier rows, so one check is measured as growth by
        // exactly one.
        const qsizetype before = server.requests().size();
        ASSERT_TRUE(checkNow());
        ASSERT_EQ(server.requests().size(), before + 1);
        const RawHttpRequest& r = server.requests().back();
        EXPECT_EQ(r.method, QByteArray("GET"));
        EXPECT_EQ(r.path(), QByteArray(kUpdatePath));
        EXPECT_EQ(r.query(), query);
        EXPECT_TRUE(r.body.isEmpty());
        // Nothing of ours: no sign-in, no cookie, no language flag of the community's (Qt's own
        // Accept-Language may be there).
        for (const QByteArray& name : {QByteArray("Authorization"), QByteArray("Cookie"), QByteArray("lang")})
            EXPECT_FALSE(r.hasHeader(name)) << name.constData();
        // A closed list: a header added to the request later fails here, even one not named above.
        for (const QByteArray& name : r.headerNames())
            EXPECT_TRUE(name == "Host" || name == "Connection" || name == "Accept-Encoding" || name == "Accept-Language"
                        || name == "User-Agent")
                << name.constData();
    }
}

TEST_F(UpdateCheckService, AnotherDeviceSendsNothingAndFails)
{
    setProcessor(VXDeviceModel::none, QStringLiteral("V1.0.0"));
    // The optional is filled once the callback has run, with success or not; ok tells which. Here
    // the callback must come although no connection was opened.
    const auto result = checkNow();
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->ok);
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST_F(UpdateCheckService, FailedAnswersSetNothing)
{
    struct Case {
        const char* name;
        StandInReply reply;
    };
    // Several bodies promise 1.3.1 or 9.9.9, so a flag raised from a failed answer would show. In
    // the HTTP 500 row the body is readable and the status alone makes it fail.
    const std::vector<Case> cases = {
        {"code 500", StandInReply::json(R"({"code":500,"msg":"down"})")},
        {"HTTP 500", StandInReply::json(updateAnswer("1.3.1", "9.9.9"), 500)},
        {"a list", StandInReply::json("[]")},
        {"wrong types", StandInReply::json(R"({"code":200,"data":[{"version":131,"fmwr_ver":"9.9.9"}]})")},
        {"10 MB body", StandInReply::json(hugeJson(10 * 1024 * 1024))},
        {"cut short", StandInReply::json(updateAnswer("1.3.1", "9.9.9")).as(StandInReply::Mode::shortBody)},
        {"closed", StandInReply::json("").as(StandInReply::Mode::closeWithoutAnswer)},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reply.mode == StandInReply::Mode::shortBody)
            c.reply.partialBytes = 10;
        server.script(kUpdatePath, c.reply);
        QSignalSpy ended(&updates(), &VXUpdateCheck::silentCheckFinished);
        // Both kinds of check run against the same reply: the silent one reports through its
        // signal, the one on demand through its callback.
        updates().checkSilently();
        ASSERT_TRUE(spinUntil([&] { return ended.count() == 1; }, 8000));
        EXPECT_FALSE(ended.at(0).at(0).toBool());
        EXPECT_FALSE(record().hasNewSoftware());
        EXPECT_FALSE(record().hasNewFirmware());
        const auto result = checkNow(8000);
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->ok);
    }
}

TEST_F(UpdateCheckService, OnDemandOnlySetsFlags)
{
    server.script(kUpdatePath, StandInReply::json(updateAnswer("1.3.1", "1.0.4")));
    // The editor's 1.3.0 and this V1.0.3 are both behind the answer's 1.3.1 and 1.0.4, so both
    // flags go up.
    setProcessor(VXDeviceModel::qx720, QStringLiteral("V1.0.3"));
    ASSERT_TRUE(checkNow());
    EXPECT_TRUE(record().hasNewSoftware());
    EXPECT_TRUE(record().hasNewFirmware());
    // A later answer with nothing newer, or a failure, takes no dot away.
    server.script(kUpdatePath, StandInReply::json(updateAnswer("1.3.0", "1.0.0")));
    // The check succeeds with nothing newer and still lowers no flag, unlike the silent check,
    // which starts by lowering them.
    ASSERT_TRUE(checkNow()->ok);
    server.script(kUpdatePath, StandInReply::json(R"({"code":500})"));
    EXPECT_FALSE(checkNow()->ok);
    EXPECT_TRUE(record().hasNewSoftware());
    EXPECT_TRUE(record().hasNewFirmware());
}

TEST_F(UpdateCheckService, FlagsAnnouncedOncePerChange)
{
    // The rig's processor already has 1.0.4, so the software flag is the single one to change and
    // one signal is expected.
    server.script(kUpdatePath, StandInReply::json(updateAnswer("1.3.1", "1.0.4")));
    QSignalSpy flags(&record(), &GlobalDataStruct::updateFlagsChanged);
    QSignalSpy ended(&updates(), &VXUpdateCheck::silentCheckFinished);
    updates().checkSilently(); // false, false: no change
    ASSERT_TRUE(spinUntil([&] { return ended.count() == 1; }, 5000));
    EXPECT_EQ(flags.count(), 1);
    ASSERT_TRUE(checkNow()); // the same answer: nothing changes
    EXPECT_EQ(flags.count(), 1);
}

TEST_F(UpdateCheckService, AStalledServerFailsAtTheScaledLimit)
{
    VXUpdateCheck::Timing timing;
    timing.checkMs = 300;
    updates().setTiming(timing);
    // The server accepts the connection and then stays silent, so the limit has to end the check.
    // If checkNow()'s own 5000 ms ran out first, the result would be empty, which the assertion
    // after it catches.
    server.script(kUpdatePath, StandInReply::json("").as(StandInReply::Mode::stallAfterAccept));
    QElapsedTimer clock;
    clock.start();
    const auto result = checkNow(5000);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->ok);
    // 10 ms below the limit, because a coarse timer may fire slightly early.
    EXPECT_GE(clock.elapsed(), 290);
}

TEST_F(UpdateCheckService, TheRealLimitIsTenSeconds)
{
    EXPECT_EQ(VXUpdateCheck::Timing().checkMs, 10000);
    // A stalled answer ends at the limit, not before.
    server.script(kUpdatePath, StandInReply::json("").as(StandInReply::Mode::stallAfterAccept));
    QElapsedTimer clock;
    clock.start();
    // Longer than the limit: checkNow() gives up after 5000 ms by default, which would be before
    // the check ends.
    const auto result = checkNow(15000);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->ok);
    EXPECT_GE(clock.elapsed(), 9990);
    EXPECT_LT(clock.elapsed(), 14000);
}

TEST_F(UpdateCheckService, ACheckEndedWithItsOwnerReportsNothing)
{
    // The answer is held back 200 ms, which leaves time to destroy the owner while the check is
    // under way.
    server.script(kUpdatePath, StandInReply::json(updateAnswer("1.3.1", "1.0.4")).after(200));
    bool reported = false;
    {
        QObject owner;
        updates().check(&owner, [&](const VXUpdateCheck::Result&) { reported = true; });
        // Waiting for the request makes sure the check has really started before the owner goes
        // out of scope and ends it.
        ASSERT_TRUE(server.waitForRequests(1));
    }
    // Twice the delay, so the answer has had time to arrive and a callback would have run by now.
    spinFor(400);
    EXPECT_FALSE(reported);
}

} // namespace
