// The capture upload form end to end: the emulated processor's captures read into capture files,
// each uploaded to the stand-in server, then the description submitted as one JSON object, which
// is compared byte for byte. Also the form's own catalogue request and what a missing catalogue
// sends.
#include "UploadRig.h"

#include "patchlist/PatchFilesSupport.h"
#include "support/HandshakeReady.h"
#include "support/LinkRig.h"

#include "model/VXCaptureList.h"
#include "model/VXConnectedDevice.h"
#include "provider/upload/tone_upload_controller.h"
#include "provider/upload/upload_cover.h"
#include "provider/upload/upload_fields.h"

#include <QDir>
#include <QSignalSpy>

namespace {

using Kind = vxtest::RecordingInteractions::Kind;
using vxtest::StandInReply;

// The emulated processor stores captures in a byte type of its own, so the editor's byte lists are
// copied across element by element.
emu::Bytes bytes(const VXByteList& b) { return emu::Bytes(b.begin(), b.end()); }

// The exact bodies below rest on the order here. Category 3 and instrument 21 stand first in their
// lists and are sent without the test choosing them. Style 12 stands second, so its id in the body
// shows that the test's own choice was taken.
const QByteArray kToneCatalogue = R"({"code":200,"state":"success","msg":"","data":{
    "categories":[{"id":3,"zh_name":"音箱","en_name":"Amp","font_color":"#fff","light_bg_color":"#1","dark_bg_color":"#2","status":1},
                  {"id":6,"zh_name":"效果","en_name":"Effect","font_color":"#fff","light_bg_color":"#1","dark_bg_color":"#2","status":1}],
    "styles":[{"id":11,"zh_name":"摇滚","en_name":"Rock","font_color":"","light_bg_color":"","dark_bg_color":"","status":1},
              {"id":12,"zh_name":"爵士","en_name":"Jazz","font_color":"","light_bg_color":"","dark_bg_color":"","status":1}],
    "products":[],
    "musicalInstruments":[{"id":21,"name":"电吉他","en_name":"Electric guitar","color":[],"icon":""}],
    "sort":[],"tags":[]}})";

class ToneUploadEndToEnd : public vxtest::UploadRig {
protected:
    // An upper bound, not a delay: each wait returns as soon as its signal arrives, so only a
    // failing run takes the full time.
    static constexpr int kWaitMs = 20000;

    // Runs in dependency order: server scripts, then the link, then the emulated captures, then
    // the editor's list of them. A test may script a path again before open(), and the later
    // script is the one that answers.
    void SetUp() override
    {
        UploadRig::SetUp();
        signIn(QStringLiteral("tok-3"));
        server.script("/api/v1/tone/filterWhere", StandInReply::json(kToneCatalogue));
        server.script("/api/v1/uploadfile", [this](const vxtest::RawHttpRequest&) {
            // Addresses that a sort would turn round: the first upload's sorts last.
            ++uploads;
            const QByteArray folder = uploads == 1 ? "z" : "a";
            return StandInReply::json(R"({"code":200,"data":["https://files.test/)" + folder + "/" +
                                      QByteArray::number(uploads) + R"("]})");
        });
        server.script("/api/v1/tone", StandInReply::json(R"({"code":200,"state":"ok","msg":""})"));

        rig = std::make_unique<LinkRig>(40, LinkRig::Sink::model);
        // The processor is built on the rig's ports, so the rig has to exist first, and the
        // handshake is prepared before connect() because the connection needs its answers.
        proc = std::make_unique<emu::EmulatedProcessor>(*rig->ports, kPortNameQX720);
        vxtest::makeHandshakeReady(*proc);
        ASSERT_TRUE(rig->connect());
        auto& root = *rig->root;
        // Read only after the connection is up, then given to the emulated processor so that both
        // sides agree on the number of slots.
        const int slotCount = root.connectedDevice().captureSlotCount();
        proc->withState([&](emu::State& s) {
            s.captureSlots = slotCount;
            s.captures[3] = bytes(patchfiles::capture(7));
            s.captureNames[3] = "Lead";
            s.captures[5] = bytes(patchfiles::capture(9));
            s.captureNames[5] = "Crunch";
        });
        // QSignalSpy::wait() counts only signals that come after it is called, so this expects the
        // list to arrive through the event loop and not inside the request call.
        QSignalSpy slots(&root.captures(), &VXCaptureList::slotsChanged);
        root.captures().getToneCatchList();
        ASSERT_TRUE(slots.wait(kWaitMs));
    }
    // The form holds references to the rig's captures and device and to the base fixture's request
    // layer, and the processor uses the rig's ports. Each therefore goes before what it refers to.
    // Leaving this to the members' destructors would be too late, as UploadRig::TearDown() runs
    // before them.
    void TearDown() override
    {
        form.reset();
        proc.reset();
        rig.reset();
        UploadRig::TearDown();
    }
    // Builds the form for the given slots and returns once its catalogue request has ended, well
    // or badly: the test with a failing catalogue passes through here too. The ASSERT leaves only
    // this helper, so the calling test goes on after a timeout.
    void open(QList<int> slots)
    {
        auto& root = *rig->root;
        const VXToneUploadServices services{*requests,     *user,           connectivity,
                                            interactions,  root.captures(), root.connectedDevice()};
        VXUploadTiming t;
        t.stepDelayMs = 20;
        form = std::make_unique<VXToneUploadController>(services, std::move(slots), t, vxtest::testHosts());
        // Connected before start(), so no catalogue signal can be missed.
        QSignalSpy catalogue(form.get(), &VXToneUploadController::catalogueChanged);
        form->start();
        ASSERT_TRUE(catalogue.wait(kWaitMs));
    }
    // The form may have closed before the spy exists, and then no further signal would come. Hence
    // the state is asked first and the wait is only for a form that is still open.
    bool closes()
    {
        QSignalSpy closed(form.get(), &VXToneUploadController::closeRequested);
        return form->isClosed() || closed.wait(kWaitMs);
    }
    // Gives the body only when exactly one submission arrived. None or two give an empty array, so
    // a comparison with the expected body also catches a duplicate.
    QByteArray submitted() const
    {
        const auto subs = server.requestsTo("/api/v1/tone");
        return subs.size() == 1 ? subs[0].body : QByteArray();
    }

    std::unique_ptr<LinkRig> rig;
    std::unique_ptr<emu::EmulatedProcessor> proc;
    std::unique_ptr<VXToneUploadController> form;
    // Googletest builds a new fixture for each test, so the numbering of the addresses starts
    // again at 1 every time.
    int uploads = 0;
};

TEST_F(ToneUploadEndToEnd, TwoCapturesGoUpAndTheBodyIsExact)
{
    open({3, 5});
    // The name is filled from the first slot in the list: slot 3 holds "Lead", slot 5 holds
    // "Crunch".
    EXPECT_EQ(form->fields().text(VXUploadText::name), QStringLiteral("Lead"));
    EXPECT_EQ(form->fileLines(), (QStringList{"Lead.clo", "Crunch.clo", "2 clone files"}));
    const auto catalogue = server.requestsTo("/api/v1/tone/filterWhere");
    ASSERT_EQ(catalogue.size(), 1);
    EXPECT_EQ(catalogue[0].header("Authorization"), "tok-3");
    EXPECT_EQ(catalogue[0].header("lang"), "en");
    // Not the editor's language header (Qt's network access puts an Accept-Language of its own).
    EXPECT_NE(catalogue[0].header("Accept-language"), "en");
    // No choose() call has been made yet, so this is the form's own default from the catalogue.
    EXPECT_EQ(form->chosenId(VXToneUploadController::Choice::category), 3);
    form->choose(VXToneUploadController::Choice::style, 12);

    // The quotes must be escaped in the JSON, while the ü must go out as its two UTF-8 bytes and
    // not as an escape.
    form->fields().setText(VXUploadText::description, QStringLiteral("Warm \"amp\" ü"));
    form->fields().addTag(QStringLiteral("a"));
    form->fields().addTag(QStringLiteral("b"));
    form->fields().addLinkRow(VXLinkList::audio);
    form->fields().validateLink(VXLinkList::audio, 1, QStringLiteral("https://www.watch.test/watch?v=x1"), true);
    form->upload();
    // Checked with no event loop run since upload(), so the progress must be opened within that
    // call.
    ASSERT_NE(interactions.open(Kind::progress), nullptr);
    EXPECT_EQ(interactions.open(Kind::progress)->title, QStringLiteral("Loading clone files..."));
    ASSERT_TRUE(closes());
    EXPECT_EQ(toastTexts().last(), QStringLiteral("Upload successful."));

    const auto files = server.requestsTo("/api/v1/uploadfile");
    ASSERT_EQ(files.size(), 2);
    const auto part = vxtest::readMultipart(files[0].header("Content-Type"), files[0].body);
    ASSERT_TRUE(part && part->size() == 1);
    EXPECT_EQ(part->at(0).fileName, "Lead.clo");
    EXPECT_EQ(part->at(0).data, QByteArray::fromStdString(std::string(
                                     reinterpret_cast<const char*>(patchfiles::capture(7).data()), patchfiles::capture(7).size())));

    const auto sub = server.requestsTo("/api/v1/tone");
    ASSERT_EQ(sub.size(), 1);
    EXPECT_EQ(sub[0].method, "POST");
    EXPECT_EQ(sub[0].header("Content-Type"), "application/json");
    EXPECT_EQ(sub[0].header("Authorization"), "tok-3");
    EXPECT_EQ(sub[0].header("Accept-language"), "en");
    // Compared as bytes, so the order of the keys, the ids sent as text and the empty lists all
    // count. The ü stands in an ordinary literal between two raw ones because a raw string does
    // not process hex escapes.
    EXPECT_EQ(sub[0].body,
              QByteArray(R"({"id":0,"product_type_id":"1","product_id":"97","styles_id":12,"category_id":3,)"
                         R"("name":"Lead","desc":"Warm \"amp\" )" "\xC3\xBC" R"(","musical_instruments_id":21,"tags_id":[],)"
                         R"("file_url":["https://files.test/z/1","https://files.test/a/2"],"upload_audio_url":[],)"
                         R"("audio_url":["","https://www.watch.test/watch?v=x1"],"video_url":null,"is_open":"1",)"
                         R"("cover":"","tags_name":["a","b"],"product_name":"Oriska II Marun"})"));
    // The path is taken while the form still lives, since the folder is removed along with it.
    const QString staging = form->stagingFolder();
    form.reset();
    EXPECT_FALSE(QDir(staging).exists());
}

TEST_F(ToneUploadEndToEnd, WithoutTheCatalogueTheIdsAreZero)
{
    // Scripted before open(), which is where the form asks for its catalogue.
    server.script("/api/v1/tone/filterWhere", StandInReply::json(R"({"code":500,"msg":"down"})", 500));
    open({5});
    EXPECT_FALSE(form->hasCatalogue());
    EXPECT_TRUE(form->items(VXToneUploadController::Choice::style).isEmpty());
    form->fields().setText(VXUploadText::description, QStringLiteral("D"));
    // Choice 1 is sent as "is_open":"0"; the untouched form in the first test sends "1".
    form->fields().setPrivacy(1);
    form->upload();
    ASSERT_TRUE(closes());
    EXPECT_EQ(submitted(),
              QByteArray(R"({"id":0,"product_type_id":"1","product_id":"97","styles_id":0,"category_id":0,)"
                         R"("name":"Crunch","desc":"D","musical_instruments_id":0,"tags_id":[],)"
                         R"("file_url":["https://files.test/z/1"],"upload_audio_url":[],)"
                         R"("audio_url":null,"video_url":null,"is_open":"0","cover":"","tags_name":[],)"
                         R"("product_name":"Oriska II Marun"})"));
    // Only toasts containing the server's text are looked for, because a finished upload shows a
    // toast of its own.
    EXPECT_TRUE(toastTexts().filter(QStringLiteral("down")).isEmpty()) << "a failed catalogue shows nothing";
}

TEST_F(ToneUploadEndToEnd, ARefusedSubmissionShowsItsMessageAndCloses)
{
    // The HTTP status is a plain success here; the refusal is in the body's code, and its msg
    // becomes the toast. The form closes all the same.
    server.script("/api/v1/tone", StandInReply::json(R"({"code":400,"state":"error","msg":"X"})"));
    open({3});
    form->fields().setText(VXUploadText::description, QStringLiteral("D"));
    form->upload();
    ASSERT_TRUE(closes());
    EXPECT_EQ(toastTexts().last(), QStringLiteral("X"));
    EXPECT_FALSE(form->isOverlayShown());
}

TEST_F(ToneUploadEndToEnd, AStalledSubmissionEndsAtItsLimit)
{
    HttpRequestTiming t;
    t.toneSubmit = VXHttpLimits{300, 300};
    // The form takes the request layer by reference in open(), so the layer with the short limit
    // has to be in place before that. Only the submission's limit is set to 300, so the file
    // upload ahead of it keeps its usual one.
    makeLayer(t);
    server.script("/api/v1/tone", StandInReply::json(R"({"code":200})").as(StandInReply::Mode::stallAfterAccept));
    open({3});
    form->fields().setText(VXUploadText::description, QStringLiteral("D"));
    form->upload();
    ASSERT_TRUE(closes());
    EXPECT_EQ(toastTexts().last(), QStringLiteral("Data transfer timeout. Please try again."));
}

// Each of the two required texts is blanked in turn while the other is filled, so each attempt is
// refused for one field alone. Neither opens the progress or sends a file.
TEST_F(ToneUploadEndToEnd, BlankFieldsAreRefusedBeforeAnything)
{
    open({3});
    form->fields().setText(VXUploadText::name, QString());
    form->fields().setText(VXUploadText::description, QStringLiteral("D"));
    form->upload();
    form->fields().setText(VXUploadText::name, QStringLiteral("N"));
    form->fields().setText(VXUploadText::description, QString());
    form->upload();
    EXPECT_EQ(toastTexts(), (QStringList{"The mandatory field is blank", "The mandatory field is blank"}));
    EXPECT_EQ(interactions.openCount(Kind::progress), 0u);
    EXPECT_EQ(server.requestsTo("/api/v1/uploadfile").size(), 0);
}

TEST_F(ToneUploadEndToEnd, TheCoverAddressIsSent)
{
    server.script("/api/v1/uploadPresetCover",
                  StandInReply::json(R"({"code":200,"data":{"fileId":"c1","url":"https://cdn.test/c1.jpg"}})"));
    open({3});
    // The picture is uploaded on cropping, ahead of the form's own upload(), so the address can be
    // read from the body without submitting anything.
    QSignalSpy ended(&form->cover(), &VXUploadCover::uploadEnded);
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    form->cover().cropped(picture);
    ASSERT_TRUE(ended.wait(kWaitMs));
    EXPECT_EQ(form->submissionBody()["cover"], "https://cdn.test/c1.jpg");
}

} // namespace
