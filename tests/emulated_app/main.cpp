// qx720_emulated: the real editor (the runner's window, the app's start-up, the real library) with
// an emulated processor plugged into loopback MIDI ports under a real model's port names. A test
// program, not part of the product: for screenshots and end-to-end checks. See README.md here.
#include "steps.h"

#include "AppRig.h"
#include "HandshakeReady.h"
#include "StandInHttpServer.h"
#include "ZipBuilder.h"
#include "FirmwareBuilder.h"
#include "fixture_patch.h"
#include "Views/Connection/connect_page_controller.h"
#include "Widgets/overlay/VXOverlayHost.h"
#include "main/app_main.h"
#include "model/VXModelManager/VXPresetFile.h"
#include "main/my_app.h"
#include "main_host_window.h"
#include "res/assets.h"
#include "res/community_bases.h"
#include "utils/sp_utils.h"

#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <cstring>

namespace {

// Any model but qx510 and qx640, an unknown one included, gets the last name, the one for the
// default qx720.
QString portFor(const QString& model)
{
    if (model == QLatin1String("qx510"))
        return QStringLiteral("Oriska II Kelvo");
    if (model == QLatin1String("qx640"))
        return QStringLiteral("Oriska II MIDI");
    return QStringLiteral("Oriska II Marun");
}

// Runs the steps one after the other on the event loop.
class StepRunner : public QObject {
public:
    // Keeps a reference to ctx, so the context must outlive the runner. The timer is connected
    // here but does not tick until start().
    StepRunner(EmuAppContext& ctx, std::vector<QStringList> steps) : _ctx(ctx), _steps(std::move(steps))
    {
        connect(&_tick, &QTimer::timeout, this, [this] { run(); });
    }
    void start()
    {
        // The clock starts before the first tick, so the first step's elapsed time counts from
        // start() and not from its first call.
        _clock.start();
        _tick.start(20);
    }
    // Also 0 while steps are still waiting, for example when the window is closed early; it turns
    // 1 only once a step has failed.
    int exitCode() const { return _failed ? 1 : 0; }

private:
    // Called on each tick. Steps that finish at once follow each other within one tick; a pending
    // one ends the tick and is called again from its beginning about 20 ms later. A step must
    // therefore return pending before it clicks or changes something, or that action is repeated
    // on each tick.
    void run()
    {
        while (_next < _steps.size()) {
            const QStringList& words = _steps[_next];
            const EmuStep* step = findEmuStep(words.first());
            QString error;
            // The arguments leave out the step's name: "slot 3" passes {"3"}. The elapsed time
            // counts from the moment this step became the current one. The error string lives for
            // this one call, so a step must not keep the pointer.
            EmuStepCall call{words.mid(1), int(_clock.elapsed()), &error};
            // A name that is not found gives a null step, which is treated as a failure without a
            // call; its message is filled in just below.
            const EmuStepStatus status = step ? step->run(_ctx, call) : EmuStepStatus::failed;
            if (!step)
                error = QStringLiteral("unknown step \"%1\" (--list-steps)").arg(words.first());
            // _next stays as it is and the timer keeps running, so the same step is tried on the
            // next tick. The error text it may have set is dropped.
            if (status == EmuStepStatus::pending)
                return;
            if (status == EmuStepStatus::failed) {
                // Steps are numbered from 1 in the message, so a failure at _next == 0 is reported
                // as step 1.
                std::fprintf(stderr, "qx720_emulated: step %d (%s) failed: %s\n", int(_next) + 1,
                             qPrintable(words.join(QLatin1Char(' '))), qPrintable(error));
                _failed = true;
                _tick.stop();
                // Ends app.exec() in main with 1. This works because run() is called from a timer,
                // so the event loop is already running by then.
                QCoreApplication::exit(1);
                return;
            }
            ++_next;
            // Each step gets its own time limit: after a first step that waited 4 s, the second
            // one starts again at 0 ms.
            _clock.restart();
        }
        // Running out of steps stops the ticking but not the program. With no steps at all this
        // happens on the first tick, and the editor stays open for use by hand until it is closed
        // or --timeout ends it.
        _tick.stop();
    }

    EmuAppContext& _ctx;
    std::vector<QStringList> _steps;
    size_t _next = 0;
    bool _failed = false;
    QTimer _tick;
    QElapsedTimer _clock;
};

QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named, as there is no file name whose ending could tell it. The buffer
    // writes straight into bytes.
    image.save(&buffer, "PNG");
    return bytes;
}

// Our own avatar picture for the stand-in community's user: a plectrum on a warm gradient.
QByteArray avatarPicture()
{
    QImage image(160, 160, QImage::Format_ARGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 160, 160);
    sky.setColorAt(0, QColor(0xFF2B5876u));
    sky.setColorAt(1, QColor(0xFF4E4376u));
    // A QImage made from a size starts with undefined pixels, so the ground is filled over the
    // whole picture before the shape is drawn.
    p.fillRect(image.rect(), sky);
    QPainterPath pick;
    // The outline starts at the tip at the bottom, goes up the left side, over the top and down
    // the right side back to the tip. It is mirrored about x = 80: 40 matches 120, 28 matches 132
    // and 56 matches 104. A change on one side needs its twin on the other.
    pick.moveTo(80, 138);
    pick.cubicTo(40, 100, 28, 62, 40, 42);
    pick.cubicTo(56, 22, 104, 22, 120, 42);
    pick.cubicTo(132, 62, 120, 100, 80, 138);
    p.setPen(QPen(QColor(0xFFFFFFFFu), 4));
    p.setBrush(QColor(0xFFF4B755u));
    p.drawPath(pick);
    // The painter is ended before the image is encoded, so that all drawing is finished and the
    // image is no longer in use by it.
    p.end();
    return pngOf(image);
}

// A second avatar of ours: an amp's grille on a teal ground.
QByteArray secondAvatar()
{
    QImage image(160, 160, QImage::Format_ARGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), QColor(0xFF1F6F6Bu));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF222222u));
    p.drawRoundedRect(QRectF(24, 40, 112, 80), 10, 10);
    p.setPen(QPen(QColor(0xFFD9C9A3u), 3));
    // Nine bars, at x = 36, 47 and so on up to 124. The body spans 24 to 136, which leaves 12
    // pixels free at either side.
    for (int x = 36; x <= 124; x += 11)
        p.drawLine(QPointF(x, 50), QPointF(x, 110));
    p.end();
    return pngOf(image);
}

// Our capture category icon: a small amp head, as an SVG.
const char* kAmpIconSvg = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<rect x="2" y="6" width="20" height="13" rx="2" fill="#F4B755"/>
<rect x="4" y="9" width="16" height="8" rx="1" fill="#3A2A10"/>
<circle cx="7" cy="4" r="1.5" fill="#F4B755"/><circle cx="12" cy="4" r="1.5" fill="#F4B755"/>
<circle cx="17" cy="4" r="1.5" fill="#F4B755"/></svg>)svg";

// The stand-in community: the sign-in answers after a second (so the busy overlay can be seen),
// signing in "Player" with the avatar above.
void scriptCommunity(vxtest::StandInHttpServer& server)
{
    vxtest::StandInReply avatar;
    avatar.headers = {{"Content-Type", "image/png"}};
    avatar.body = avatarPicture();
    server.script("/avatar.png", avatar);
    vxtest::StandInReply avatar2;
    avatar2.headers = {{"Content-Type", "image/png"}};
    avatar2.body = secondAvatar();
    server.script("/avatar-2.png", avatar2);
    vxtest::StandInReply ampIcon;
    ampIcon.headers = {{"Content-Type", "image/svg+xml"}};
    ampIcon.body = kAmpIconSvg;
    server.script("/icons/amp.svg", ampIcon);
    // An icon that would draw a picture from elsewhere: the card shows its chip without it.
    vxtest::StandInReply reaching;
    reaching.headers = {{"Content-Type", "image/svg+xml"}};
    reaching.body = R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 24 24"><image width="24" height="24" xlink:href="file:///etc/hostname"/></svg>)svg";
    server.script("/icons/pedal.svg", reaching);
    const QByteArray pictures = server.base().toUtf8();
    // The picture's address is joined to base() without a slash in between, so base() has to end
    // in one. The port is known only at run time, which is why the reply is put together here and
    // is not one fixed text.
    const QByteArray reply = R"({"code":200,"state":"success","msg":"ok","data":{"token":"emulated-token",)"
                             R"("userInfo":{"nickname":"Player","avatar_url":")"
                             + server.base().toUtf8() + R"(avatar.png","id":42}}})";
    server.script("/api/v1/login", vxtest::StandInReply::json(reply).after(1000));
    // The upload forms: the catalogues they choose from, and every upload and submission stored.
    server.script("/api/v1/FilterWhere", vxtest::StandInReply::json(R"({"code":200,"state":"success","msg":"","data":{
        "proList":[],
        "musicals":[{"id":1,"name":"电吉他","en_name":"Electric Guitar","color":[],"icon":""},
                    {"id":2,"name":"贝斯","en_name":"Bass","color":[],"icon":""},
                    {"id":3,"name":"原声吉他","en_name":"Acoustic Guitar","color":[],"icon":""}],
        "styles":[{"id":4,"zh_name":"布鲁斯","en_name":"Blues","displayedName":"Blues"},
                  {"id":5,"zh_name":"摇滚","en_name":"Rock","displayedName":"Rock"},
                  {"id":6,"zh_name":"金属","en_name":"Metal","displayedName":"Metal"},
                  {"id":7,"zh_name":"爵士","en_name":"Jazz","displayedName":"Jazz"}],
        "tags":[],"sort":[]}})"));
    // The ids agree with those of the reply above: instruments 1 and 2, styles 4 and 5. The
    // entries have another shape, though: styles and categories carry colours and a status here.
    server.script("/api/v1/tone/filterWhere", vxtest::StandInReply::json(R"({"code":200,"state":"success","msg":"","data":{
        "categories":[{"id":1,"zh_name":"音箱","en_name":"Amp","font_color":"","light_bg_color":"","dark_bg_color":"","status":1},
                      {"id":2,"zh_name":"过载","en_name":"Drive","font_color":"","light_bg_color":"","dark_bg_color":"","status":1}],
        "styles":[{"id":4,"zh_name":"布鲁斯","en_name":"Blues","font_color":"","light_bg_color":"","dark_bg_color":"","status":1},
                  {"id":5,"zh_name":"摇滚","en_name":"Rock","font_color":"","light_bg_color":"","dark_bg_color":"","status":1}],
        "products":[],
        "musicalInstruments":[{"id":1,"name":"电吉他","en_name":"Electric Guitar","color":[],"icon":""},
                              {"id":2,"name":"贝斯","en_name":"Bass","color":[],"icon":""}],
        "sort":[],"tags":[]}})"));
    server.script("/api/v1/uploadPresetCover",
                  vxtest::StandInReply::json(R"({"code":200,"state":"success","msg":"","data":{"fileId":"cover-1","url":")" +
                                             server.base().toUtf8() + R"(cover-1.jpg"}})"));
    server.script("/api/v1/uploadfile",
                  vxtest::StandInReply::json(R"({"code":200,"state":"success","msg":"","data":["files/1"]})"));
    server.script("/api/v1/uplaodPresetSub", vxtest::StandInReply::json(R"({"code":200,"state":"success","msg":"ok"})"));
    server.script("/api/v1/tone", vxtest::StandInReply::json(R"({"code":200,"state":"success","msg":"ok"})"));

    // The browse lists: three shared patches, two shared captures, and a download of two patch
    // files in a bank folder (after a short wait, so the card's spinner can be seen).
    const QByteArray patches = R"({"code":200,"state":"success","msg":"","data":{"list":[)"
        R"({"id":57,"name":"Velvet Lead","author":"Mira","avatar_url":")" + pictures + R"(avatar.png",)"
        R"("desc":"Singing lead with a warm plate and a touch of delay.",)"
        R"("version_no":"1.1.1","created_at":"2026-11-02","musical_instruments_id":"1","download_num":128,"song":"Night Drive",)"
        R"("band":"","musicians":"Mira K.","styles_id":[{"id":4,"zh_name":"摇滚","en_name":"Rock","displayedName":"Rock"}],)"
        R"("praise_num":31,"comments_num":4,"share_num":9,"is_praise":1,"preset_num":3,)"
        R"("product_id":{"product_id":97,"name":"QX-720","cover":"","font_color":"#ffffff"}},)"
        R"({"id":58,"name":"Blues/Rock Crunch","author":"Tomás","avatar_url":")" + pictures + R"(avatar-2.png",)"
        R"("desc":"Edge-of-breakup crunch for slide.",)"
        R"("version_no":"2.3.0","created_at":"2026-10-17","musical_instruments_id":"2","download_num":54,"song":"",)"
        R"("band":"The Reeds","musicians":"","styles_id":[{"id":2,"zh_name":"布鲁斯","en_name":"Blues","displayedName":"Blues"}],)"
        R"("praise_num":12,"comments_num":0,"share_num":2,"is_praise":0,"preset_num":1,)"
        R"("product_id":{"product_id":87,"name":"QX-510","cover":"","font_color":"#ffffff"}},)"
        R"({"id":59,"name":"Clean Sparkle","author":"","avatar_url":404,"desc":"","version_no":"1.2.0","created_at":"2026-09-30",)"
        R"("musical_instruments_id":"x","download_num":7,"song":"","band":"","musicians":"","styles_id":[],)"
        R"("praise_num":0,"comments_num":1,"share_num":0,"is_praise":0,"preset_num":12,)"
        R"("product_id":{"product_id":102,"name":"QX-640","cover":"","font_color":"#ffffff"}}]}})";
    // The entries differ on purpose of coverage: 57 is filled in nearly everywhere, while 59 has
    // an empty author and description, a number as its avatar_url and a letter as its instrument
    // id, so the list also has to cope with values of an unexpected type.
    server.script("/api/v1/indexPresetList", vxtest::StandInReply::json(patches));
    // The raw strings need the delimiter j: the colours below contain a closing parenthesis
    // followed by a quote, as in rgba(244,183,85,0.18)", which would end a plain raw string in the
    // middle of the JSON.
    const QByteArray tones = R"j({"code":200,"state":"success","msg":"","data":{"list":[)j"
        R"j({"id":8,"name":"Plexi Capture","tags_name":"warm","nickname":"Ada","product_id":97,"product_name":"QX-720",)j"
        R"j("desc":"A 1968 plexi, bright channel.","musical_instruments_id":"1","file_url":["a.tone","b.tone"],)j"
        R"j("download_num":40,"praise_num":5,"comments_num":2,"share_num":1,"is_praise":0,"created_at":"2026-12-01",)j"
        R"j("category_zh_name":"放大器","category_en_name":"Amp","category_font_color":"#F4B755",)j"
        R"j("category_icon":")j" + pictures + R"j(icons/amp.svg","avatar_url":")j" + pictures + R"j(avatar-2.png",)j"
        R"j("category_light_bg_color":"rgba(244,183,85,0.18)","style_zh_name":"经典","style_en_name":"Classic",)j"
        R"j("style_font_color":"#7FC4FF","style_light_bg_color":"rgba(127,196,255,0.16)"},)j"
        R"j({"id":9,"name":"Fuzz Pedal","tags_name":"","author":"Ben","product_id":102,"product_name":"QX-640",)j"
        R"j("musical_instruments_id":"2","file_url":"c.clo","download_num":3,"praise_num":1,"comments_num":0,"share_num":0,)j"
        R"j("is_praise":1,"created_at":"2026-11-20","category_zh_name":"效果器","category_en_name":"Pedal",)j"
        R"j("category_icon":")j" + pictures + R"j(icons/pedal.svg",)j"
        R"j("category_font_color":"#abc","category_light_bg_color":"rgba(1,2)"}]}})j";
    // The two captures use different forms of the same data: file_url is a list in the first and a
    // single text in the second, and the user's name is under nickname in one and under author in
    // the other. The second also has no style fields and a colour with too few numbers.
    server.script("/api/v1/toneList", vxtest::StandInReply::json(tones));
    vxtest::ZipBuilder zip;
    zip.folder("Bank A/");
    // The archive mixes its contents: a .prst in a folder whose text is no patch, a whole patch at
    // the top level and a .tone file. An import is thus shown both a file it can read and one it
    // cannot.
    zip.file("Bank A/Lead.prst", "not a patch: a picture of one");
    // A whole patch file, so the Downloads page's audition has something to play.
    const emu::Bytes rhythm = vxtest::fixturePatch(QStringLiteral("full"), QStringLiteral("Rhythm"));
    // fixturePatch gives the raw section stream; a .prst file holds the encoded text of it, so the
    // bytes go through the editor's own encoder first.
    zip.file("Rhythm.prst", VXPresetFile::encodePresetFileText(VXByteList(rhythm.begin(), rhythm.end())));
    zip.file("Amp.tone", "capture");
    vxtest::StandInReply download;
    download.headers = {{"Content-Type", "application/zip"}};
    download.body = zip.bytes();
    download.delayMs = 1200;
    server.script("/api/v1/presetdownload", download);
}

// The stand-in update and file server: a newer editor and a newer firmware are listed, and the
// firmware file of `model` (a whole, valid one) and the installer come slowly enough for their
// progress bars to be seen.
void scriptUpdates(vxtest::StandInHttpServer& server, const std::string& model)
{
    // The firmware listed, 9.0.0, is above the V1.1.1 that the processor reports by default. A
    // --firmware value of 9.0.0 or higher would take that difference away.
    server.script("/software_info/tp5/public/index.php",
                  vxtest::StandInReply::json(R"({"code":200,"msg":"","data":[{"version":"1.3.1","fmwr_ver":"9.0.0"}]})"));
    vxtest::FirmwareSpec spec;
    spec.model = model;
    // By reference, so that the sections of spec itself are filled; they must be in place before
    // buildFirmware makes the image from them.
    for (auto& section : spec.sections)
        section.assign(6000, 0x42);
    const auto image = vxtest::buildFirmware(spec);
    vxtest::StandInReply file;
    file.body = QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size()));
    file.mode = vxtest::StandInReply::Mode::slowDrip;
    file.dripBytes = 1024;
    file.dripIntervalMs = 100;
    // The same image answers under all three paths, but it is built for the one `model` passed in.
    for (const char* path : {"/prod/qx-720/QX-720.bin", "/prod/qx-640/QX-640.bin", "/prod/qx-510/QX-510.bin"})
        server.script(path, file);
    // Copies the slow sending along with the rest, then replaces only the body. At 1024 bytes
    // every 100 ms, the 40000 bytes take 40 pieces, about 4 seconds.
    vxtest::StandInReply installer = file;
    installer.body = QByteArray(40000, 'i');
    // This path must stay the same as the one in the installer_url preference that main sets, or
    // the installer's download finds no reply.
    server.script("/prod/qx-720/Oriska%20DA%20Marun.pkg", installer);
}

} // namespace

int main(int argc, char** argv)
{
    VXRunner::setApplicationNames();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The editor against an emulated processor (test program)."));
    parser.addHelpOption();
    // An option with a value name takes a value; one without is a plain switch. A fourth entry is
    // the default, which value() returns although isSet() stays false, so code that must know
    // whether the user gave the option asks isSet().
    parser.addOptions({
        {QStringLiteral("model"), QStringLiteral("qx720 (default), qx640 or qx510: the port name the processor shows"),
         QStringLiteral("model"), QStringLiteral("qx720")},
        {QStringLiteral("port"), QStringLiteral("the processor's port name itself (wins over --model)"), QStringLiteral("name")},
        {QStringLiteral("firmware"), QStringLiteral("firmware text the processor reports (default V1.1.1)"),
         QStringLiteral("text"), QStringLiteral("V1.1.1")},
        {QStringLiteral("lang"), QStringLiteral("en (default) or zh"), QStringLiteral("lang"), QStringLiteral("en")},
        {QStringLiteral("size"), QStringLiteral("saved window size, default 1300x740"), QStringLiteral("WxH"),
         QStringLiteral("1300x740")},
        {QStringLiteral("first-run"), QStringLiteral("start as on the very first run (first-run tips, fixed size)")},
        {QStringLiteral("shots"), QStringLiteral("folder for the screenshots of \"shoot\" steps"), QStringLiteral("dir")},
        {QStringLiteral("steps"), QStringLiteral("scripted steps, separated by ';' (e.g. \"wait main; shoot main; quit\")"),
         QStringLiteral("script")},
        {QStringLiteral("update-mode"), QStringLiteral("the processor is in its update mode (answers the boot-mode probe)")},
        {QStringLiteral("silent"), QStringLiteral("the processor never answers this address (hex, e.g. 0x3000005)"),
         QStringLiteral("address")},
        {QStringLiteral("step-timeout"), QStringLiteral("the handshake's wait per step in ms (default 2000)"),
         QStringLiteral("ms")},
        {QStringLiteral("timeout"), QStringLiteral("ends the program with failure after this many ms (default 120000)"),
         QStringLiteral("ms"), QStringLiteral("120000")},
        {QStringLiteral("patch"), QStringLiteral("the current patch: full (12 models), gaps (3 empty slots) or capture (a capture model at B5); default: an empty patch"),
         QStringLiteral("name")},
        {QStringLiteral("slot-time"), QStringLiteral("answers every slot's time read with this time (models that cost more are dimmed)"),
         QStringLiteral("time")},
        {QStringLiteral("community"), QStringLiteral("runs a stand-in community server that the sign-in and the browse lists reach")},
        {QStringLiteral("updates"), QStringLiteral("runs a stand-in update server listing a newer editor and firmware")},
        {QStringLiteral("list-steps"), QStringLiteral("prints the steps and exits")},
    });
    // process() ends the program itself after --help or on an option it does not know.
    parser.process(app);
    if (parser.isSet(QStringLiteral("list-steps"))) {
        QTextStream out(stdout);
        for (const auto& s : emuSteps())
            out << s.usage << '\n';
        return 0;
    }

    // Everything the editor writes goes into a scratch folder: preferences and the native log.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return 2;
    // From here on a relative path resolves inside the scratch folder, which QTemporaryDir deletes
    // when main returns.
    QDir::setCurrent(scratch.path());
    const QString lang = parser.value(QStringLiteral("lang")) == QLatin1String("zh") ? QStringLiteral("zh") : QStringLiteral("en");
    // Must come before the first set call below, so that the values land in the scratch file and
    // not in the user's own preferences.
    PreferenceUtils::initWithFile(scratch.filePath(QStringLiteral("preferences.ini")));
    Assets::setSupportFolder(scratch.filePath(QStringLiteral("support")));
    PreferenceUtils::setString(QString::fromLatin1(VXPrefKeys::softwareLanguage), lang);
    // Written in both cases: the preferences file is new on each run, so the file alone cannot
    // tell a first run from a later one.
    PreferenceUtils::setBool(QString::fromLatin1(VXPrefKeys::firstInstallation), parser.isSet(QStringLiteral("first-run")));
    const QStringList size = parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
    // "1300x740" splits into two parts and both are saved. Text that does not split into exactly
    // two leaves the saved size unset.
    if (size.size() == 2) {
        PreferenceUtils::setDouble(QString::fromLatin1(VXPrefKeys::windowWidth), size[0].toDouble());
        PreferenceUtils::setDouble(QString::fromLatin1(VXPrefKeys::windowHeight), size[1].toDouble());
    }
    // The community on this machine (the editor's own addresses lead nowhere).
    std::unique_ptr<vxtest::StandInHttpServer> community;
    // The pointer is declared outside this block so that the server lives until main returns;
    // inside, it would be gone before the event loop runs. Without the option it stays null.
    if (parser.isSet(QStringLiteral("community"))) {
        community = std::make_unique<vxtest::StandInHttpServer>();
        scriptCommunity(*community);
        PreferenceUtils::setString(QString::fromLatin1(VXCommunityBases::kApiPreference), community->base());
    }
    std::unique_ptr<vxtest::StandInHttpServer> updates;
    if (parser.isSet(QStringLiteral("updates"))) {
        updates = std::make_unique<vxtest::StandInHttpServer>();
        const QString model = parser.value(QStringLiteral("model"));
        // Follows --model even when --port names another port. Any other model falls back to
        // QX720, in line with portFor.
        scriptUpdates(*updates, model == QLatin1String("qx510") ? "QX510" : model == QLatin1String("qx640") ? "QX640" : "QX720");
        // One server plays both parts, so the version list and the files are fetched from the same
        // base.
        for (const char* key : {"update_base", "file_base"})
            PreferenceUtils::setString(QString::fromLatin1(key), updates->base());
        PreferenceUtils::setString(QStringLiteral("installer_url"),
                                   updates->base() + QStringLiteral("prod/qx-720/Oriska%20DA%20Marun.pkg"));
    }
    const QString shots = parser.value(QStringLiteral("shots"));
    if (!shots.isEmpty())
        VXOverlayHost::setAnimationsEnabled(false); // dialogs stand at their final look in screenshots

    // The library on loopback ports with the processor plugged in under its model's port name.
    vxtest::AppRig rig(0);
    const QString port = parser.isSet(QStringLiteral("port")) ? parser.value(QStringLiteral("port"))
                                                              : portFor(parser.value(QStringLiteral("model")));
    // The processor works on the rig's ports, so the rig must outlive it; being declared first, it
    // is destroyed later.
    emu::EmulatedProcessor processor(*rig.ports, port.toStdString());
    vxtest::HandshakeReady ready;
    ready.firmware = parser.value(QStringLiteral("firmware")).toStdString();
    vxtest::makeHandshakeReady(processor, ready);
    if (parser.isSet(QStringLiteral("patch"))) {
        const emu::Bytes patch = vxtest::fixturePatch(parser.value(QStringLiteral("patch")), QStringLiteral("Velvet Lead"));
        // fixturePatch returns an empty stream for a name it does not know. The run ends here with
        // the list of names, before a window is made.
        if (patch.empty()) {
            std::fprintf(stderr, "qx720_emulated: --patch takes one of %s\n",
                         qPrintable(vxtest::fixturePatchNames().join(QLatin1Char(' '))));
            return 2;
        }
        processor.withState([&](emu::State& s) { s.patches[size_t(ready.currentPatch)] = patch; });
    }
    if (parser.isSet(QStringLiteral("slot-time"))) {
        // The answer repeats the asked slot (int32) and adds the time as a float.
        const float time = parser.value(QStringLiteral("slot-time")).toFloat();
        // time is captured by value, because the handler is called long after this block has
        // ended.
        processor.setHandler(0x10A0003, [time](emu::EmulatedProcessor& p, const emu::Packet& in) {
            // The min keeps the copy inside the payload when a request carries fewer than four
            // bytes.
            emu::Bytes out(in.payload.begin(), in.payload.begin() + std::min<size_t>(4, in.payload.size()));
            // The float's bits are copied into an integer and sent lowest byte first: 1.0 is
            // 0x3F800000 and goes out as 00 00 80 3F. The shifts give this order whatever the byte
            // order of the machine.
            uint32_t bits = 0;
            std::memcpy(&bits, &time, 4);
            for (int i = 0; i < 4; ++i)
                out.push_back(uint8_t(bits >> (8 * i)));
            p.sendPacket(0x10A0003, out);
        });
    }
    if (parser.isSet(QStringLiteral("update-mode")))
        processor.setUpdateMode(true);
    if (parser.isSet(QStringLiteral("silent"))) {
        bool ok = false;
        // Base 0 lets the prefix decide: 0x3000005 is read as hex, 50331653 as decimal, both the
        // same address. It is read as unsigned first, so that addresses from 0x80000000 up parse
        // too.
        const int32_t address = int32_t(parser.value(QStringLiteral("silent")).toUInt(&ok, 0));
        if (ok)
            processor.setAnswerFault(address, {emu::AnswerFault::Silent, -1, 0});
    }

    MainHostWindow window;
    // Comes after the preferences, the ports and the processor are in place, so the app finds them
    // all when it starts.
    if (VXAppMain::start(&window) != 0)
        return 2;
    if (parser.isSet(QStringLiteral("step-timeout"))) {
        // A copy is changed and handed back, so the other timing values keep what they had.
        auto timing = MyApp::instance()->controller().timing();
        timing.stepTimeoutMs = parser.value(QStringLiteral("step-timeout")).toInt();
        MyApp::instance()->controller().setTiming(timing);
    }

    // The context holds plain pointers to the window and the processor; both are locals of main
    // declared earlier, so they outlive it and the runner.
    EmuAppContext ctx;
    ctx.window = &window;
    ctx.processor = &processor;
    ctx.shotDir = shots;
    ctx.language = lang;
    StepRunner runner(ctx, parseEmuSteps(parser.value(QStringLiteral("steps"))));
    // Only arms the timer; the first step runs once app.exec() turns the event loop.
    runner.start();
    // One limit for the whole run, counted from here, on top of the limits the steps keep for
    // themselves. It also ends a run that has no steps.
    QTimer::singleShot(parser.value(QStringLiteral("timeout")).toInt(), &app, [] {
        std::fprintf(stderr, "qx720_emulated: timed out\n");
        QCoreApplication::exit(3);
    });
    const int code = app.exec();
    // The event loop's own code wins, such as 1 from a failed step or 3 from the time limit. If
    // the loop ended with 0, the runner's record decides, so a failed step is still reported.
    return code != 0 ? code : runner.exitCode();
}
