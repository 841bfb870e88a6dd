// The patch upload form end to end: the real device library against the emulated processor on
// loopback ports reads the chosen patches (and the captures they use), the form uploads each file
// to the stand-in server and submits the description. Checks the order of the uploads, the
// progress, the submission's raw fields in order, the prompts' roads, the failures and where the
// files were staged.
#include "UploadRig.h"

#include "patchlist/PatchFilesSupport.h"
#include "support/HandshakeReady.h"
#include "support/LinkRig.h"

#include "model/GlobalDataStruct.h"
#include "model/VXCaptureList.h"
#include "model/VXConnectedDevice.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "provider/filter_control.h"
#include "provider/upload/preset_upload_controller.h"
#include "provider/upload/upload_fields.h"
#include "provider/upload/upload_requests.h"

#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>

namespace {

using Kind = vxtest::RecordingInteractions::Kind;
using vxtest::StandInReply;
using patchfiles::stream;

// Runs the upload form against an emulated processor and a scripted server, then compares what the
// server received. SetUp signs in, loads the filter catalogue, plants patches and one capture in
// the processor, and waits until the app has read them. A test then calls open() to build and
// start the form, fill() for the required fields and upload(), answers the capture question if a
// chosen patch uses a capture, and waits for the form to close or the attempt to end. The uploads
// counter numbers the stored addresses, so the order of the uploads can be read from the
// submission.
emu::Bytes bytes(const VXByteList& b) { return emu::Bytes(b.begin(), b.end()); }

// The tests lean on these ids: Jazz and Rock are submitted as 7 and 4, and the first instrument's
// id, 2, is sent although no test chooses an instrument.
const QByteArray kCatalogue = R"({"code":200,"state":"success","msg":"","data":{
    "proList":[],
    "musicals":[{"id":2,"name":"电吉他","en_name":"Electric guitar","color":[],"icon":""},
                {"id":5,"name":"贝斯","en_name":"Bass","color":[],"icon":""}],
    "styles":[{"id":4,"zh_name":"摇滚","en_name":"Rock","displayedName":"Rock"},{"id":7,"zh_name":"爵士","en_name":"Jazz","displayedName":"Jazz"},
              {"id":9,"zh_name":"布鲁斯","en_name":"Blues","displayedName":"Blues"}],
    "tags":[],"sort":[]}})";

class PresetUploadEndToEnd : public vxtest::UploadRig {
protected:
    // An upper bound only: the waits return as soon as their condition holds.
    static constexpr int kWaitMs = 20000;

    // Virtual so that a derived fixture can run as another model. SetUp calls it after
    // construction, when the override is in effect.
    virtual const char* portName() const { return kPortNameQX720; }

    void SetUp() override
    {
        UploadRig::SetUp();
        signIn(QStringLiteral("tok-9"));
        server.script("/api/v1/FilterWhere", StandInReply::json(kCatalogue));
        filters = std::make_unique<FilterControl>(*requests);
        // The spy must exist before getData(), or a signal sent early would be missed and the wait
        // would run out.
        QSignalSpy loaded(filters.get(), &FilterControl::filterDataChanged);
        filters->getData();
        ASSERT_TRUE(loaded.wait(kWaitMs));

        rig = std::make_unique<LinkRig>(40, LinkRig::Sink::model);
        // The emulator works on the rig's ports, so it is created after the rig and destroyed
        // before it.
        proc = std::make_unique<emu::EmulatedProcessor>(*rig->ports, portName());
        vxtest::makeHandshakeReady(*proc);
        ASSERT_TRUE(rig->connect());
        auto& root = *rig->root;
        // Comes back in the submission as version_no.
        root.globalSettings().setFirwareVersion(QStringLiteral("V1.1.1"));
        const int slotCount = root.connectedDevice().captureSlotCount();
        // The processor's content is set before the app asks for it. Seven is built with capture
        // 3, the slot that holds Lead, while Two and Eleven use no capture; that difference drives
        // the capture question.
        proc->withState([&](emu::State& s) {
            s.captureSlots = slotCount;
            s.captures[3] = bytes(patchfiles::capture(7));
            s.captureNames[3] = "Lead";
            s.patches[2] = vxtest::appWrittenPatch(QStringLiteral("Two"));
            s.patches[7] = bytes(stream("Seven", false, 3));
            s.patches[11] = vxtest::appWrittenPatch(QStringLiteral("Eleven"));
        });
        auto& c = root.currentPatch();
        c.setPatchRequestDelayMs(20);
        c.requestCurretPreset(0);
        // curretPreset() stays null until the current patch has arrived.
        ASSERT_TRUE(vxtest::spinUntil([&] { return c.curretPreset() != nullptr; }, kWaitMs));
        QSignalSpy slots(&root.captures(), &VXCaptureList::slotsChanged);
        root.captures().getToneCatchList();
        ASSERT_TRUE(slots.wait(kWaitMs));
        root.presetLibrary().startLoadPresetList();
        // The size is waited for first because the next wait indexes entry 7, which must exist by
        // then.
        ASSERT_TRUE(vxtest::spinUntil([&] { return root.presetLibrary().presetList().size() == 300; }, kWaitMs));
        ASSERT_TRUE(vxtest::spinUntil([&] { return root.presetLibrary().presetList()[7].name == "Seven"; }, kWaitMs));

        // Patch files are stored under b/, clone files under a/, numbered in upload order.
        server.script("/api/v1/uploadfile", [this](const vxtest::RawHttpRequest& r) {
            const auto parts = vxtest::readMultipart(r.header("Content-Type"), r.body);
            const QByteArray name = parts && !parts->isEmpty() ? parts->at(0).fileName : QByteArray();
            const QByteArray folder = name.endsWith(".clo") ? "a" : "b";
            // The address ends in the last four characters of the file name: Two.prst uploaded
            // first gives b/1-prst, and a .clo uploaded third gives a/3-.clo.
            return StandInReply::json(R"({"code":200,"state":"ok","msg":"","data":["https://files.test/)" + folder +
                                      "/" + QByteArray::number(++uploads) + "-" + name.right(4) + R"("]})");
        });
        server.script("/api/v1/uplaodPresetSub", StandInReply::json(R"({"code":200,"state":"ok","msg":"stored"})"));
    }
    void TearDown() override
    {
        // The form goes first, as it was given the library, the captures and the filters. The
        // emulator goes before the rig whose ports it uses, and the filters before the base class
        // takes down the request layer.
        form.reset();
        proc.reset();
        rig.reset();
        filters.reset();
        UploadRig::TearDown();
    }

    // The patch indexes are in upload order, and the first one also supplies the form's initial
    // name. Pass a timing to change a limit; the default only shortens the delays.
    void open(QList<int> patches, VXUploadTiming timing = fastTiming())
    {
        auto& root = *rig->root;
        const VXPresetUploadServices services{*requests,           *user,         connectivity,           *filters,
                                              interactions,        root.presetLibrary(), root.captures(),
                                              root.connectedDevice(), root.presetLinks(), root.globalSettings()};
        form = std::make_unique<VXPresetUploadController>(services, std::move(patches), timing, vxtest::testHosts());
        form->start();
    }
    static VXUploadTiming fastTiming()
    {
        VXUploadTiming t;
        t.stepDelayMs = 20;
        t.catalogueDelayMs = 20;
        return t;
    }
    // The fields every upload needs.
    void fill()
    {
        form->fields().setText(VXUploadText::description, QStringLiteral("D"));
        // Jazz is chosen before Rock, the reverse of the catalogue, so the submitted "7,4" shows
        // that the order of choice is kept.
        form->chooseStyles({QStringLiteral("Jazz"), QStringLiteral("Rock")});
    }
    bool closes()
    {
        QSignalSpy closed(form.get(), &VXPresetUploadController::closeRequested);
        // The form may have closed before the spy was attached, so the state is checked first and
        // the signal awaited only if it is still open.
        return form->isClosed() || closed.wait(kWaitMs);
    }
    // Counts only signals sent after this call. Call it straight after upload(), before the event
    // loop runs again; where something spins the loop in between, attach a spy before upload()
    // instead.
    bool attemptEnds()
    {
        QSignalSpy ended(form.get(), &VXPresetUploadController::attemptEnded);
        return ended.count() > 0 || ended.wait(kWaitMs);
    }
    // Takes the button to press as a member function: confirm uploads the captures too, extra is
    // "Only Patch", and cancel drops the patches that use captures. Returns false if the question
    // does not appear in time.
    bool answerCaptureQuestion(void (vxtest::RecordingInteractions::Shown::*answer)() const)
    {
        if (!vxtest::spinUntil([&] { return interactions.open(Kind::choice) != nullptr; }, kWaitMs))
            return false;
        const auto* choice = interactions.open(Kind::choice);
        EXPECT_EQ(choice->title, QStringLiteral("Upload Patch"));
        EXPECT_EQ(choice->extraButton, QStringLiteral("Only Patch"));
        (choice->*answer)();
        return true;
    }
    QList<QPair<QByteArray, QByteArray>> submittedFields() const
    {
        QList<QPair<QByteArray, QByteArray>> out;
        const auto subs = server.requestsTo("/api/v1/uplaodPresetSub");
        // Anything but exactly one submission gives an empty list, so a missing or repeated one
        // fails the caller's comparison.
        if (subs.size() != 1)
            return out;
        const auto parts = vxtest::readMultipart(subs[0].header("Content-Type"), subs[0].body);
        if (parts)
            for (const auto& p : *parts)
                out << qMakePair(p.name, p.data);
        return out;
    }
    QList<QByteArray> uploadedNames() const
    {
        QList<QByteArray> out;
        for (const auto& r : server.requestsTo("/api/v1/uploadfile")) {
            const auto parts = vxtest::readMultipart(r.header("Content-Type"), r.body);
            // A body that does not parse, or is not a single part named "file", is listed as "?".
            // It keeps its place, so the comparison shows which upload was malformed.
            out << (parts && parts->size() == 1 && parts->at(0).name == "file" ? parts->at(0).fileName : "?");
        }
        return out;
    }

    std::unique_ptr<FilterControl> filters;
    std::unique_ptr<LinkRig> rig;
    std::unique_ptr<emu::EmulatedProcessor> proc;
    std::unique_ptr<VXPresetUploadController> form;
    // Starts at 0 for each test, since the fixture is built anew, and keeps counting across
    // attempts within one test.
    int uploads = 0;
};

using Fields = QList<QPair<QByteArray, QByteArray>>;
QPair<QByteArray, QByteArray> f(const char* k, const QByteArray& v) { return qMakePair(QByteArray(k), v); }

TEST_F(PresetUploadEndToEnd, TwoPatchesAndTheCaptureOneUsesGoUpAndAreSubmittedInOrder)
{
    open({2, 7});
    EXPECT_EQ(form->fields().text(VXUploadText::name), QStringLiteral("Two"));
    EXPECT_EQ(form->fileLines(), (QStringList{"Two.prst", "Seven.prst", "2 patch files"}));
    fill();
    form->fields().addTag(QStringLiteral("rock"));
    form->fields().addTag(QStringLiteral("blues"));
    form->fields().addLinkRow(VXLinkList::audio);
    // The link goes into the added row 1 but is submitted as audio_url[0]: row 0, left untouched,
    // is not sent and the numbering closes up.
    form->fields().validateLink(VXLinkList::audio, 1, QStringLiteral("https://www.watch.test/watch?v=w1"), true);
    // Privacy 1 is submitted as is_open "0".
    form->fields().setPrivacy(1);
    QSignalSpy progress(form.get(), &VXPresetUploadController::progressChanged);
    QSignalSpy overlay(form.get(), &VXPresetUploadController::overlayChanged);

    form->upload();
    // Checked without spinning the event loop: the progress prompt has to be up by the time
    // upload() returns.
    ASSERT_NE(interactions.open(Kind::progress), nullptr);
    EXPECT_EQ(interactions.open(Kind::progress)->title, QStringLiteral("Loading patches..."));
    ASSERT_TRUE(answerCaptureQuestion(&vxtest::RecordingInteractions::Shown::confirm));
    ASSERT_TRUE(closes());

    // The names carry the patch position, five to a bank: index 2 is A01-3 and index 7 is A02-3 (7
    // / 5 = 1, remainder 2, each plus one). The capture goes up after the patches and bears the
    // position of the patch that uses it.
    EXPECT_EQ(uploadedNames(), (QList<QByteArray>{"A01-3-Two.prst", "A02-3-Seven.prst", "Lead( A02-3 ).clo"}));
    for (const auto& r : server.requestsTo("/api/v1/uploadfile")) {
        EXPECT_EQ(r.header("Authorization"), "tok-9");
        EXPECT_EQ(r.header("Accept-language"), "en");
    }
    QList<double> values;
    for (const auto& args : progress)
        values << args.at(0).toDouble();
    // Three files and the submission make four steps, so each adds a quarter.
    EXPECT_EQ(values, (QList<double>{0.25, 0.5, 0.75, 1.0}));
    ASSERT_GE(overlay.count(), 2);
    EXPECT_TRUE(overlay.first().at(0).toBool());
    EXPECT_FALSE(overlay.last().at(0).toBool());

    // The list comparison covers order as well as content, so moving a field in the request fails
    // here.
    const Fields want{
        f("name", "Two"),
        f("desc", "D"),
        f("musical_instruments_id", "2"),
        f("styles_id", "7,4"),
        f("is_open", "0"),
        f("version_no", "V1.1.1"),
        f("product_id", "97"),
        f("product_name", "Oriska II Marun"),
        f("product_type_id", "1"),
        f("song", ""),
        f("band", ""),
        f("musicians", ""),
        f("imageSrc", "0"),
        // sorted: the capture file's address first
        f("file_url[0]", "https://files.test/a/3-.clo"),
        f("file_url[1]", "https://files.test/b/1-prst"),
        f("file_url[2]", "https://files.test/b/2-prst"),
        f("tags_name[0]", "rock"),
        f("tags_name[1]", "blues"),
        f("audio_url[0]", "https://www.watch.test/watch?v=w1"),
    };
    EXPECT_EQ(submittedFields(), want);
    EXPECT_EQ(toastTexts().last(), QStringLiteral("Upload successful."));
    EXPECT_EQ(interactions.openCount(Kind::progress), 0u);

    // Nothing stays behind, and nothing went to the shared temporary folder.
    const QString staging = form->stagingFolder();
    EXPECT_TRUE(QDir(staging).exists());
    form.reset();
    EXPECT_FALSE(QDir(staging).exists());
    const QDir shared(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
    EXPECT_FALSE(shared.exists(QStringLiteral("A01-3-Two.prst")));
    EXPECT_FALSE(shared.exists(QStringLiteral("Lead( A02-3 ).clo")));
}

TEST_F(PresetUploadEndToEnd, OnlyPatchUploadsThePatchFilesAlone)
{
    open({2, 7, 11});
    fill();
    QSignalSpy progress(form.get(), &VXPresetUploadController::progressChanged);
    form->upload();
    ASSERT_TRUE(answerCaptureQuestion(&vxtest::RecordingInteractions::Shown::extra));
    ASSERT_TRUE(closes());
    // Seven still goes up, only without its capture. Index 11 gives A03-2: 11 / 5 = 2, remainder
    // 1, each plus one.
    EXPECT_EQ(uploadedNames(), (QList<QByteArray>{"A01-3-Two.prst", "A02-3-Seven.prst", "A03-2-Eleven.prst"}));
    QList<double> values;
    for (const auto& args : progress)
        values << args.at(0).toDouble();
    EXPECT_EQ(values, (QList<double>{0.25, 0.5, 0.75, 1.0}));
    const Fields fields = submittedFields();
    // Thirteen fixed fields, name to imageSrc, then three file addresses and one tag. No link was
    // entered, so no audio_url follows.
    ASSERT_EQ(fields.size(), 13 + 3 + 1);
    EXPECT_EQ(fields.at(15), f("file_url[2]", "https://files.test/b/3-prst"));
    EXPECT_EQ(fields.at(16), f("tags_name[0]", "")); // an empty tags text: one empty part
}

TEST_F(PresetUploadEndToEnd, CancelLeavesOutThePatchesThatUseCaptures)
{
    // Three patches, the capture one left out: 1/4 and 2/4, then 1.
    open({2, 7, 11});
    fill();
    QSignalSpy progress(form.get(), &VXPresetUploadController::progressChanged);
    form->upload();
    ASSERT_TRUE(answerCaptureQuestion(&vxtest::RecordingInteractions::Shown::cancel));
    ASSERT_TRUE(closes());
    EXPECT_EQ(uploadedNames(), (QList<QByteArray>{"A01-3-Two.prst", "A03-2-Eleven.prst"}));
    QList<double> values;
    for (const auto& args : progress)
        values << args.at(0).toDouble();
    // The total stays at four although only two files go up, so the submission jumps from 0.5
    // straight to 1.
    EXPECT_EQ(values, (QList<double>{0.25, 0.5, 1.0}));
}

TEST_F(PresetUploadEndToEnd, CancelOnTheOnlyPatchSendsNothingAndTheFormStays)
{
    open({7});
    fill();
    QSignalSpy overlay(form.get(), &VXPresetUploadController::overlayChanged);
    // Attached before upload() because answering the question spins the event loop, and the
    // attempt may end during that time.
    QSignalSpy ended(form.get(), &VXPresetUploadController::attemptEnded);
    form->upload();
    ASSERT_TRUE(answerCaptureQuestion(&vxtest::RecordingInteractions::Shown::cancel));
    ASSERT_TRUE(ended.count() > 0 || ended.wait(kWaitMs));
    // Gives a late close or request time to appear before the checks that nothing happened.
    vxtest::spinFor(100);
    EXPECT_FALSE(form->isClosed());
    EXPECT_EQ(overlay.count(), 0);
    EXPECT_EQ(server.requestsTo("/api/v1/uploadfile").size(), 0);
    EXPECT_EQ(server.requestsTo("/api/v1/uplaodPresetSub").size(), 0);
}

TEST_F(PresetUploadEndToEnd, ARefusedUploadShowsItsMessageClosesAndSubmitsNothing)
{
    // Takes the place of the answer scripted in SetUp, so the very first file is refused.
    server.script("/api/v1/uploadfile", StandInReply::json(R"({"code":500,"state":"error","msg":"M"})"));
    open({2, 11});
    fill();
    form->upload();
    ASSERT_TRUE(closes());
    EXPECT_EQ(toastTexts().last(), QStringLiteral("M"));
    // One request, not two: after the refusal the second patch is not sent.
    EXPECT_EQ(server.requestsTo("/api/v1/uploadfile").size(), 1);
    EXPECT_EQ(server.requestsTo("/api/v1/uplaodPresetSub").size(), 0);
}

TEST_F(PresetUploadEndToEnd, AStalledCloneUploadEndsAtItsLimitAndTheFormCloses)
{
    HttpRequestTiming t;
    // Only clone uploads get the short limit, so the patch file ahead of it still goes through
    // under the default.
    t.uploadCloneFile = VXHttpLimits{300, 300};
    makeLayer(t);
    const QByteArray patchStored = R"({"code":200,"data":["https://files.test/b/p"]})";
    server.script("/api/v1/uploadfile", [patchStored](const vxtest::RawHttpRequest& r) {
        // The quote after .clo is the end of the file name in the multipart header. It picks out
        // the clone upload, which is left hanging, while the patch is answered normally.
        if (r.body.contains(".clo\""))
            return StandInReply::json(patchStored).as(StandInReply::Mode::stallAfterAccept);
        return StandInReply::json(patchStored);
    });
    open({7});
    fill();
    form->upload();
    ASSERT_TRUE(answerCaptureQuestion(&vxtest::RecordingInteractions::Shown::confirm));
    QElapsedTimer clock;
    ASSERT_TRUE(vxtest::spinUntil([&] { return server.requestsTo("/api/v1/uploadfile").size() == 2; }, kWaitMs));
    // Started once the second request has reached the server, so reading the patches and the first
    // upload do not count towards the limit.
    clock.start();
    ASSERT_TRUE(closes());
    // Far below kWaitMs, so a form that closed only after a long default limit would fail here.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_FALSE(form->isOverlayShown());
    EXPECT_EQ(toastTexts().last(), QStringLiteral("Data transfer timeout. Please try again."));
    EXPECT_EQ(server.requestsTo("/api/v1/uplaodPresetSub").size(), 0);
}

TEST_F(PresetUploadEndToEnd, ARetrySubmitsOnlyTheNewAttemptsAddresses)
{
    // The first attempt stops after one file: the sign-in is gone before the second.
    server.script("/api/v1/uploadfile", [this](const vxtest::RawHttpRequest&) {
        // Queued, so the logout runs from the event loop and not inside the server's handler, and
        // the first file still gets its answer.
        if (++uploads == 1)
            QMetaObject::invokeMethod(user.get(), [this] { user->logout(); }, Qt::QueuedConnection);
        return StandInReply::json(R"({"code":200,"data":["https://files.test/b/)" + QByteArray::number(uploads) + R"("]})");
    });
    open({2, 11});
    fill();
    form->upload();
    ASSERT_TRUE(attemptEnds());
    EXPECT_FALSE(form->isClosed());
    // The failed attempt's address is still held here, which is what makes the retry below worth
    // checking.
    EXPECT_EQ(form->fileAddresses(), QStringList{QStringLiteral("https://files.test/b/1")});
    EXPECT_EQ(toastTexts().last(), QStringLiteral("Abnormal login status, please log out your account and log in again"));
    EXPECT_FALSE(form->isOverlayShown());

    signIn(QStringLiteral("tok-10"));
    form->upload();
    ASSERT_TRUE(closes());
    const Fields fields = submittedFields();
    QList<QByteArray> urls;
    for (const auto& [k, v] : fields)
        if (k.startsWith("file_url["))
            urls << v;
    // The counter went on from 1, so the retry's files are 2 and 3. An address ending in 1 would
    // be a leftover from the first attempt.
    EXPECT_EQ(urls, (QList<QByteArray>{"https://files.test/b/2", "https://files.test/b/3"}));
}

TEST_F(PresetUploadEndToEnd, AnExportTimeOutKeepsTheFormOpen)
{
    VXUploadTiming t = fastTiming();
    t.exportAnswer.answerTimeoutMs = 300;
    // Set after SetUp has done its reads, so the silence meets the export, which gives up after
    // the 300 ms set above.
    proc->setAnswerFault(0x1000001, {emu::AnswerFault::Silent, -1, 0});
    open({2}, t);
    fill();
    form->upload();
    ASSERT_TRUE(attemptEnds());
    EXPECT_FALSE(form->isClosed());
    EXPECT_EQ(toastTexts().last(), QStringLiteral("Data transfer timeout. Please try again."));
    EXPECT_EQ(interactions.openCount(Kind::progress), 0u);
    EXPECT_EQ(server.requestsTo("/api/v1/uploadfile").size(), 0);
}

TEST_F(PresetUploadEndToEnd, TheButtonsChecks)
{
    open({2});
    // The rows build on each other: each set() adds to what the earlier rows left, so only one
    // thing is wrong at a time. Reordering them changes what is tested.
    struct Case {
        const char* name;
        std::function<void()> set;
        const char* hint;
    };
    const char* blank = "The mandatory field is blank";
    const Case cases[] = {
        {"no description", [] {}, blank},
        {"no style", [this] { form->fields().setText(VXUploadText::description, QStringLiteral("D")); }, blank},
        {"a style the catalogue does not name",
         [this] { form->chooseStyles({QStringLiteral("Rock"), QStringLiteral("Polka")}); }, blank},
        {"no name",
         [this] {
             form->chooseStyles({QStringLiteral("Rock")});
             form->fields().setText(VXUploadText::name, QString());
         },
         blank},
        {"signed out",
         [this] {
             form->fields().setText(VXUploadText::name, QStringLiteral("N"));
             user->logout();
         },
         "Abnormal login status, please log out your account and log in again"},
    };
    for (const Case& c : cases) {
        c.set();
        // Drops the previous row's toast, so the comparison sees only the one raised by this
        // click.
        interactions.shown.clear();
        form->upload();
        EXPECT_EQ(toastTexts(), QStringList{QString::fromUtf8(c.hint)}) << c.name;
        EXPECT_EQ(interactions.openCount(Kind::progress), 0u) << c.name;
    }
    // Only Rock is left from the fourth row, hence the single id 4 and a count of 1 out of 3.
    EXPECT_EQ(form->chosenStyleIds(), (QList<std::optional<int64_t>>{4}));
    EXPECT_EQ(form->styleCounterText(), QStringLiteral("(1 / 3)"));
}

TEST_F(PresetUploadEndToEnd, NoNetworkAtOpeningClosesTheForm)
{
    // Set before open(), as the network is looked at when the form starts; no upload() is needed
    // for it to close.
    connectivity.value = VXNetworkStatus::Reachability::Disconnected;
    open({2});
    ASSERT_TRUE(closes());
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral(" Network Not Connected")});
}

// Changes only the port name, so the whole SetUp runs again with the other model. The base
// fixture's tests are not repeated for it.
class PresetUploadQX510 : public PresetUploadEndToEnd {
protected:
    const char* portName() const override { return kPortNameQX510; }
};

TEST_F(PresetUploadQX510, TheProductFollowsThePortName)
{
    open({2});
    EXPECT_EQ(form->productName(), QStringLiteral("Oriska II Kelvo"));
    fill();
    form->upload();
    ASSERT_TRUE(closes());
    const Fields fields = submittedFields();
    // Guards the at() calls below, which need the fields to be there; a missing submission gives
    // an empty list.
    ASSERT_GE(fields.size(), 9);
    EXPECT_EQ(fields.at(6), f("product_id", "87"));
    EXPECT_EQ(fields.at(7), f("product_name", "Oriska II Kelvo"));
}

TEST(UploadProduct, ByModel)
{
    // With no model known, the product falls back to the qx720 entry.
    const std::pair<VXDeviceModel, VXUploadProduct> cases[] = {
        {VXDeviceModel::qx720, {"Oriska II Marun", "97"}},
        {VXDeviceModel::qx640, {"Oriska II", "102"}},
        {VXDeviceModel::qx510, {"Oriska II Kelvo", "87"}},
        {VXDeviceModel::none, {"Oriska II Marun", "97"}},
    };
    for (const auto& [model, want] : cases) {
        EXPECT_EQ(vxUploadProduct(model).name, want.name);
        EXPECT_EQ(vxUploadProduct(model).id, want.id);
    }
    // Goes the whole way from port name to model to product id.
    EXPECT_EQ(vxUploadProduct(vxModelFromPortName(QString::fromLatin1(kPortNameQX640))).id, QStringLiteral("102"));
}

} // namespace
