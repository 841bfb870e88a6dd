// The account screens as the user meets them, under the offscreen platform: the sign-in dialog
// (typing, the password eye, the hints, a sign-in against the stand-in server, the links), the app
// bar's user button in its three states, and the user menu's rows.
#include "CommunityRig.h"

#include "../ui/ui_helpers.h"
#include "support/RecordingBrowser.h"
#include "support/RecordingInteractions.h"

#include "Views/User/LoginPage.h"
#include "Views/User/LoginedPage.h"
#include "Views/User/VXUserInfo.h"
#include "Views/User/user_info_controller.h"
#include "main/main_page_controller.h"
#include "model/GlobalSoftwareSettings.h"
#include "provider/login_controller.h"
#include "provider/user_menu_controller.h"
#include "provider/velmora_community_controller.h"
#include "res/colors.h"
#include "thirdTools/EventBus/global_event_bus.h"

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <zlib.h>

using namespace vxtest;
using Shown = RecordingInteractions::Kind;

namespace {

// Nine characters with an exclamation mark: it passes the form's own password check, which "abc"
// fails, and it shows the form encoding on the wire, where the mark goes out as %21.
const QString kPassword = QStringLiteral("s3cret!pw");

// The avatar goes into the JSON as it stands. A caller passes null bare, or a string with its own
// quotes around it; an unquoted address would make the whole reply unreadable.
QByteArray loginReply(const char* avatar)
{
    return QByteArray(R"({"code":200,"state":"success","msg":"ok","data":{"token":"tok-1","userInfo":{"nickname":"Zed","avatar_url":)")
           + avatar + R"(,"id":1234}}})";
}

// Encodes in memory. The buffer writes straight into the array, so it has to be open for writing
// before the image is saved.
QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A small PNG file whose header claims a picture of width x height (with a valid checksum, so
// only the size can refuse it).
QByteArray pngClaiming(quint32 width, quint32 height)
{
    // The start is a genuine 4 x 4 picture, so everything except the claimed size stays well
    // formed.
    QByteArray bytes = png(QImage(4, 4, QImage::Format_RGB32));
    // Overwrites four bytes in place, highest byte first as PNG stores its numbers: 100000 is
    // 0x000186A0 and becomes 00 01 86 A0.
    auto put = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
    };
    // Signature (8), length (4), "IHDR" (4) then width and height; the chunk's CRC covers the
    // type and its 13 data bytes.
    put(16, width);
    put(20, height);
    // The checksum starts at the chunk's type, offset 12, and covers 4 + 13 = 17 bytes. It is
    // taken after both sizes are written, since it must match the new header, and is stored right
    // behind them at 12 + 17 = 29.
    const auto* ihdr = reinterpret_cast<const Bytef*>(bytes.constData() + 12);
    put(29, quint32(crc32(crc32(0, nullptr, 0), ihdr, 17)));
    return bytes;
}

// The type says PNG whatever the bytes are, so when "not a picture" is refused, it is the content
// that was judged and not the header.
StandInReply picture(const QByteArray& bytes)
{
    StandInReply r;
    r.headers = {{"Content-Type", "image/png"}};
    r.body = bytes;
    return r;
}

// Adds a real window with its overlay host to the rig, and recorders in place of the toasts, the
// busy overlays and the browser. The screens work on the fixture's own user, gate and request
// layer, so a test can change the user directly and watch the button, or tap the button and read
// the user.
class AccountViews : public CommunityRig {
protected:
    void SetUp() override
    {
        // Has to come first: it creates the user that the gate is built on below.
        CommunityRig::SetUp();
        // The accent colour is not held by the fixture, so it is put back to the default here; one
        // test compares a drawn pixel with it.
        VXColors::setAppMainColor(VXColors::defaultAppMain);
        vxui::openWindow(window, host);
        preferences = std::make_unique<GlobalSoftwareSettings>(bus);
        gateHolder = std::make_unique<UserInfoSharedInstance>(*user);
    }
    void TearDown() override
    {
        // The button is a child of the window and goes with it, so the plain pointer is cleared
        // before the window closes.
        button = nullptr;
        vxui::closeWindow(window, host);
        // Work still posted by the closed widgets runs here, while the gate, the preferences and
        // the user it may refer to are alive.
        drainPosted();
        // The gate was built on the rig's user, so it goes before the rig's own clean-up releases
        // that user.
        gateHolder.reset();
        preferences.reset();
        CommunityRig::TearDown();
    }

    LoginPage::Services loginServices() { return {*requests, *user, bus, interactions, browser}; }
    // Dereferences the fixture's pointers at the moment of the call, so it can be used only after
    // SetUp has filled them.
    VXUserInfo::Services buttonServices()
    {
        return {*user, *gateHolder, network, *requests, bus, browser, tabs, community, *preferences, interactions};
    }

    // Opens the sign-in dialog and hands back its page.
    LoginPage* openDialog()
    {
        // The reference stays in the fixture so that a test can still ask whether the dialog is
        // open after it has closed. The check is an EXPECT because an ASSERT cannot leave a
        // function that returns a value; callers therefore test the returned page for null
        // themselves.
        dialog = LoginPage::open(window.get(), loginServices());
        EXPECT_TRUE(dialog && dialog->isOpen());
        return dialog ? qobject_cast<LoginPage*>(dialog->content()) : nullptr;
    }

    // The user button alone in the window's top right corner, shown.
    VXUserInfo* makeButton()
    {
        // The window is the parent and owns the button; the fixture only points at it.
        button = new VXUserInfo(buttonServices(), window.get());
        // The left edge lands at 1200, which leaves 100 pixels up to the 1300 that the menu's
        // position is measured against.
        button->move(1300 - 100, 18);
        button->show();
        drainPosted();
        return button;
    }

    void typeInto(QLineEdit* field, const QString& text)
    {
        // Replaces what the field holds by real key events. The Backspace matters when the new
        // text is empty: no key would follow to overwrite the selection, and the old text would
        // stay.
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    // Signs in without dialog or server. The e-mail, token and id are the same each time, so two
    // calls with equal arguments describe the same user. Unlike the rig's signIn it does not drain
    // posted work, so the credential store may still lag behind.
    void signInAs(const QString& avatar, const QString& nickname = QStringLiteral("Zed"))
    {
        user->setUserData(avatar, QStringLiteral("a@b.cd"), nickname, QStringLiteral("tok-1"), QStringLiteral("7"));
    }

    EventBus bus;
    RecordingInteractions interactions;
    RecordingBrowser browser;
    std::unique_ptr<UserInfoSharedInstance> gateHolder;
    MainPageController tabs;
    VelmoraCommunityController community;
    std::unique_ptr<GlobalSoftwareSettings> preferences;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<VXOverlayHost> host;
    // Filled by openDialog, or by a test that takes over the dialog the button opened.
    VXOverlayRef dialog;
    // Owned by the window; null until makeButton has run.
    VXUserInfo* button = nullptr;
};

// ------------------------------------------------------------------------ the sign-in dialog

TEST_F(AccountViews, TypingGoesToTheFormAndThePasswordStopsAtSixteen)
{
    // Stored before the dialog opens, because the form is expected to be prefilled from it on
    // opening.
    PreferenceUtils::setString(QStringLiteral("Email"), QStringLiteral("last@mail.example.com"));
    LoginPage* page = openDialog();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->emailField()->text(), QStringLiteral("last@mail.example.com")) << "the last e-mail that signed in";
    EXPECT_EQ(page->passwordField()->text(), QString()) << "no password is ever remembered";
    EXPECT_TRUE(page->passwordField()->hasFocus()) << "the e-mail is known, so the password is next";

    typeInto(page->emailField(), QStringLiteral("me@example.org"));
    // Twenty letters, a to t, are typed without clearing the field first; the sixteenth is p, so q
    // to t must be dropped.
    QTest::keyClicks(page->passwordField(), QStringLiteral("abcdefghijklmnopqrst"));
    EXPECT_EQ(page->controller().username(), QStringLiteral("me@example.org"));
    EXPECT_EQ(page->passwordField()->text(), QStringLiteral("abcdefghijklmnop"));
    // The controller is checked beside the field because it is a separate copy of the text that
    // must obey the same limit.
    EXPECT_EQ(page->controller().password(), QStringLiteral("abcdefghijklmnop")) << "a 17th character cannot be typed";
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST_F(AccountViews, TheEyeShowsAndHidesThePassword)
{
    LoginPage* page = openDialog();
    ASSERT_NE(page, nullptr);
    QTest::keyClicks(page->passwordField(), kPassword);
    // Hidden at first with the open eye; each tap flips the text and the eye.
    const struct {
        QLineEdit::EchoMode echo;
        const char* eye;
    } steps[] = {{QLineEdit::Password, "show password"}, {QLineEdit::Normal, "hide password"},
                 {QLineEdit::Password, "show password"}};
    // The first round checks the state on opening without a tap, so three rows stand for two taps
    // and end where they began.
    for (size_t i = 0; i < std::size(steps); ++i) {
        if (i > 0)
            vxui::tap(page->eyeButton());
        EXPECT_EQ(page->passwordField()->echoMode(), steps[i].echo) << i;
        EXPECT_EQ(page->eyeButton()->accessibleName(), QString::fromLatin1(steps[i].eye)) << i;
        EXPECT_EQ(page->controller().isPasswordHidden(), steps[i].echo == QLineEdit::Password) << i;
        EXPECT_EQ(page->passwordField()->text(), kPassword) << "the text stays as typed";
    }
}

TEST_F(AccountViews, LoginShowsTheFirstHintThatAppliesAndSendsNothing)
{
    const struct {
        const char* email;
        const char* password;
        const char* hint;
    } cases[] = {
        {"", "", "Email is required"},
        {"", "abc", "Email is required"},
        {"a@b.cd", "", "Password is required"},
        {"a@b.c", "s3cret!pw", "Email format error"},
        {"a@b.c", "abc", "Email format error"},
        {"a@b.cd", "abc", "Password format error"},
    };
    LoginPage* page = openDialog();
    ASSERT_NE(page, nullptr);
    for (const auto& c : cases) {
        typeInto(page->emailField(), QString::fromUtf8(c.email));
        typeInto(page->passwordField(), QString::fromUtf8(c.password));
        // Counting from here proves that a tap gives exactly one hint, even when the text is the
        // same as in the round before.
        const size_t before = interactions.toasts().size();
        vxui::tap(page->loginButton());
        ASSERT_EQ(interactions.toasts().size(), before + 1) << c.email << " / " << c.password;
        EXPECT_EQ(interactions.toasts().back(), std::make_pair(QString::fromLatin1(c.hint), VXToastKind::hint));
        EXPECT_TRUE(dialog->isOpen());
    }
    EXPECT_EQ(interactions.all(Shown::busy).size(), 0u);
    // A request that was sent by mistake needs a moment to reach the server, so the count is read
    // only after a short wait.
    spinFor(20);
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST_F(AccountViews, ASignInFromTheDialogClosesItAndTheButtonShowsTheInitial)
{
    // The dialog is opened through the button here, not by openDialog, so that the button's own
    // handling of it is part of the path.
    makeButton();
    // With a null avatar there is no picture to fetch: the button has to fall back to the initial,
    // and the login stays the only request.
    server.script("/api/v1/login", StandInReply::json(loginReply("null")));
    vxui::tap(button);
    ASSERT_TRUE(button->signInDialog());
    // Kept apart because the button forgets its dialog once it closes, while the wait below still
    // has to ask for its state.
    dialog = button->signInDialog();
    auto* page = qobject_cast<LoginPage*>(dialog->content());
    ASSERT_NE(page, nullptr);
    typeInto(page->emailField(), QStringLiteral("a@b.cd"));
    typeInto(page->passwordField(), kPassword);
    QTest::keyClick(page->passwordField(), Qt::Key_Return); // Enter signs in like "Login"

    // Read straight after the key press with no waiting between, so the busy overlay has to appear
    // within the handling of the key itself.
    const auto busy = interactions.all(Shown::busy);
    ASSERT_EQ(busy.size(), 1u);
    EXPECT_EQ(busy[0]->text, QStringLiteral("Please Wait..."));
    ASSERT_TRUE(spinUntil([&] { return !dialog->isOpen(); }, 5000));
    EXPECT_FALSE(busy[0]->isOpen()) << "the busy overlay goes before the dialog";
    EXPECT_EQ(interactions.toasts().back(), std::make_pair(QStringLiteral("Success"), VXToastKind::success));
    ASSERT_EQ(server.requests().size(), 1);
    // The form encoding in full: the at sign becomes %40 and the exclamation mark %21.
    EXPECT_EQ(server.requests()[0].body, "email=a%40b.cd&password=s3cret%21pw");
    EXPECT_TRUE(user->isLogin());
    EXPECT_EQ(button->shown(), VXUserInfo::Shown::initial);
    EXPECT_EQ(button->shownInitial(), QStringLiteral("Z"));
    EXPECT_EQ(button->signInDialog(), nullptr);
}

TEST_F(AccountViews, ARefusedSignInKeepsTheDialogAsTyped)
{
    // The refusal is the code inside the JSON body; its msg is the text the user gets to see.
    server.script("/api/v1/login", StandInReply::json(R"({"code":500,"state":"error","msg":"Wrong password"})"));
    LoginPage* page = openDialog();
    ASSERT_NE(page, nullptr);
    typeInto(page->emailField(), QStringLiteral("a@b.cd"));
    typeInto(page->passwordField(), kPassword);
    vxui::tap(page->loginButton());
    // Both halves are needed. "No busy overlay open" is also true before one was ever shown, so
    // the wait asks as well that at least one has existed.
    ASSERT_TRUE(spinUntil([&] { return !interactions.open(Shown::busy) && !interactions.all(Shown::busy).empty(); }, 5000));
    EXPECT_EQ(interactions.toasts().back(), std::make_pair(QStringLiteral("Wrong password"), VXToastKind::error));
    EXPECT_TRUE(dialog->isOpen());
    EXPECT_EQ(page->emailField()->text(), QStringLiteral("a@b.cd"));
    EXPECT_EQ(page->passwordField()->text(), kPassword);
    EXPECT_FALSE(user->isLogin());
}

TEST_F(AccountViews, TheLinksOpenTheBrowserAndCloseTheDialogOnlyWhenItOpens)
{
    const struct {
        const char* name;
        // A pointer to the page's accessor, so each row can name its link although the page is
        // created anew in every round.
        QAbstractButton* (LoginPage::*link)() const;
        const char* address;
        bool opens;
    } cases[] = {
        {"forgot", &LoginPage::forgotButton, "https://web.community.invalid/user/resetPassword", true},
        {"register", &LoginPage::registerButton, "https://web.community.invalid/user/register", true},
        {"forgot, no browser", &LoginPage::forgotButton, "https://web.community.invalid/user/resetPassword", false},
    };
    for (const auto& c : cases) {
        // Emptied for each case, since the recorded addresses are compared with a list of exactly
        // one.
        browser.opened.clear();
        browser.opens = c.opens;
        LoginPage* page = openDialog();
        ASSERT_NE(page, nullptr);
        vxui::tap((page->*c.link)());
        EXPECT_EQ(browser.opened, QList<QUrl>{QUrl(QString::fromLatin1(c.address))}) << c.name;
        // The dialog is open exactly when the browser failed. In the third case the address was
        // still handed over, but the dialog stays and an error toast appears.
        EXPECT_EQ(dialog->isOpen(), !c.opens) << c.name;
        if (!c.opens)
            EXPECT_EQ(interactions.toasts().back(), std::make_pair(QStringLiteral("无法打开网址"), VXToastKind::error));
        dialog->close();
    }
}

TEST_F(AccountViews, TheCloseControlEscapeAndATapOutsideCloseTheDialog)
{
    // The last entry is the counter-check: a tap on the panel's own surface must leave the dialog
    // open, which shows that the tap outside closes it because of where it lands.
    const char* ways[] = {"close control", "Escape", "tap outside", "tap on the panel"};
    for (const char* way : ways) {
        LoginPage* page = openDialog();
        ASSERT_NE(page, nullptr);
        // Made a string because == on two character pointers would compare addresses and not the
        // text.
        const std::string w = way;
        if (w == "close control")
            vxui::tap(page->closeButton());
        else if (w == "Escape")
            QTest::keyClick(page->emailField(), Qt::Key_Escape);
        else if (w == "tap outside")
            QTest::mouseClick(window->childAt(QPoint(20, 20)), Qt::LeftButton, {}, QPoint(5, 5));
        else
            QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(page->width() / 2, 4));
        // Lets a close that was only posted take effect before the state is read.
        drainPosted();
        EXPECT_EQ(dialog->isOpen(), w == "tap on the panel") << way;
        dialog->close();
    }
}

// ------------------------------------------------------------------------ the user button

TEST_F(AccountViews, TheButtonsThreeStates)
{
    const QByteArray avatar = png(QImage(QSize(64, 48), QImage::Format_RGB32));
    server.script("/avatar.png", picture(avatar));
    // The claim is 100000 x 100000, or ten thousand million pixels: at four bytes each about 40
    // GB, out of a file of a few dozen bytes of real picture data. It has to be refused without
    // decoding.
    server.script("/huge.png", picture(pngClaiming(100000, 100000)));
    server.script("/broken.png", picture("not a picture"));
    // Ends in a slash, so a bare file name can be appended. "gone.png" has no scripted answer, and
    // the case expects one request and then the initial.
    const QString base = server.base();
    const struct {
        const char* name;
        bool signedIn;
        QString avatar;
        QString nickname;
        VXUserInfo::Shown shown;
        // The first character as it is written: "zed" gives a small z, and a Chinese name gives
        // its first character whole. It is empty whenever no initial is drawn.
        const char* initial;
        // How many requests the case may cause. The file address must give 0: it is turned down
        // before anything is fetched.
        int fetches;
    } cases[] = {
        {"signed out", false, QString(), QString(), VXUserInfo::Shown::signIn, "", 0},
        {"no avatar", true, QString(), QStringLiteral("zed"), VXUserInfo::Shown::initial, "z", 0},
        {"a Chinese name", true, QString(), QStringLiteral("张三"), VXUserInfo::Shown::initial, "张", 0},
        {"an empty name", true, QString(), QString(), VXUserInfo::Shown::initial, "", 0},
        {"an avatar", true, base + QStringLiteral("avatar.png"), QStringLiteral("Zed"), VXUserInfo::Shown::avatar, "", 1},
        {"a missing avatar", true, base + QStringLiteral("gone.png"), QStringLiteral("Zed"), VXUserInfo::Shown::initial, "Z", 1},
        {"not a picture", true, base + QStringLiteral("broken.png"), QStringLiteral("Zed"), VXUserInfo::Shown::initial, "Z", 1},
        {"a picture too large", true, base + QStringLiteral("huge.png"), QStringLiteral("Zed"), VXUserInfo::Shown::initial, "Z", 1},
        {"a local file", true, QStringLiteral("file:///etc/hostname"), QStringLiteral("Zed"), VXUserInfo::Shown::initial, "Z", 0},
    };
    makeButton();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One button lives through all the cases, so each starts signed out; a picture left from
        // the case before would otherwise hide a failure.
        user->logout();
        const int before = int(server.requests().size());
        if (c.signedIn)
            signInAs(c.avatar, c.nickname);
        // True at once for the cases that fetch nothing. For the others the state is read only
        // after the picture has been taken or refused.
        ASSERT_TRUE(spinUntil([&] { return !button->controller().isAvatarLoading(); }, 5000));
        EXPECT_EQ(button->shown(), c.shown);
        EXPECT_EQ(button->shownInitial(), QString::fromUtf8(c.initial));
        EXPECT_EQ(int(server.requests().size()) - before, c.fetches);
        if (c.fetches) {
            const RawHttpRequest& r = server.requests().back();
            EXPECT_FALSE(r.hasHeader("Authorization")) << "the picture needs no account";
        }
    }
    // What is drawn: the accent circle for the initial, the picture for the avatar.
    user->logout();
    signInAs(QString(), QStringLiteral("Zed"));
    // The point is half way across and 4 pixels down: inside the circle but above the letter, so
    // it shows the plain accent colour.
    EXPECT_EQ(button->grab().toImage().pixelColor(button->width() / 2, 4), VXColors::appMain());
}

TEST_F(AccountViews, TheButtonRepaintsOnEachChangeOfTheUserAndOnlyThen)
{
    makeButton();
    int paints = 0;
    struct PaintCounter : QObject {
        int* count;
        bool eventFilter(QObject*, QEvent* e) override
        {
            *count += e->type() == QEvent::Paint;
            // False lets the event go on to the button, so counting does not stop it from
            // painting.
            return false;
        }
    } counter;
    counter.count = &paints;
    // The counter is a local object that ends before the window does; Qt drops a destroyed filter
    // by itself.
    button->installEventFilter(&counter);
    QSignalSpy badge(&button->controller(), &VXUserInfoController::badgeChanged);

    signInAs(QString(), QStringLiteral("Zed"));
    ASSERT_TRUE(spinUntil([&] { return paints > 0; }, 2000)) << "signing in repaints the button";
    EXPECT_EQ(badge.count(), 1);
    EXPECT_EQ(button->shownInitial(), QStringLiteral("Z"));

    // The same user again changes nothing on screen.
    paints = 0;
    // Nothing happening can only be shown by waiting, hence the 50 ms before both counts are read.
    signInAs(QString(), QStringLiteral("Zed"));
    spinFor(50);
    EXPECT_EQ(badge.count(), 1);
    EXPECT_EQ(paints, 0);

    // The paint count is still 0 from the check above, so the next paint belongs to the sign-out.
    user->logout();
    ASSERT_TRUE(spinUntil([&] { return paints > 0; }, 2000)) << "signing out repaints the button";
    EXPECT_EQ(badge.count(), 2);
    EXPECT_EQ(button->shown(), VXUserInfo::Shown::signIn);

    paints = 0;
    preferences->accentColourChanged();
    EXPECT_TRUE(spinUntil([&] { return paints > 0; }, 2000)) << "a new accent colour repaints it";
}

TEST_F(AccountViews, AClickOpensTheDialogSignedOutAndTheMenuSignedIn)
{
    makeButton();
    vxui::tap(button);
    ASSERT_TRUE(button->signInDialog());
    EXPECT_TRUE(qobject_cast<LoginPage*>(button->signInDialog()->content()));
    // A community action that asks for the sign-in meanwhile opens no second dialog.
    EXPECT_FALSE(gateHolder->checkLogin());
    // Dialogs are counted by the type of their content, so other layers on the host would not
    // disturb the result.
    int dialogs = 0;
    for (const VXOverlayRef& layer : host->layers())
        dialogs += qobject_cast<LoginPage*>(layer->content()) != nullptr;
    EXPECT_EQ(dialogs, 1);
    // Closed first, so that the dialog found after the next gate call must be a new one.
    button->signInDialog()->close();

    // The gate alone opens it too.
    EXPECT_FALSE(gateHolder->checkLogin());
    ASSERT_TRUE(button->signInDialog());
    button->signInDialog()->close();

    signInAs(QString(), QStringLiteral("Zed"));
    vxui::tap(button);
    EXPECT_EQ(button->signInDialog(), nullptr);
    ASSERT_TRUE(button->userMenu());
    EXPECT_TRUE(qobject_cast<LoginedPage*>(button->userMenu()->content()));
}

// ------------------------------------------------------------------------ the user menu

TEST_F(AccountViews, EachMenuRowOpensItsCommunityListAndCloses)
{
    makeButton();
    const struct {
        const char* row;
        int menuIndex;
    } cases[] = {{"Downloads", 2}, {"My Uploads", 3}, {"My Favorites", 4}, {"My Subscription", 5}};
    signInAs(QString(), QStringLiteral("Zed"));
    for (const auto& c : cases) {
        // The tab and the list are set elsewhere before each row. Without that, later rows would
        // pass on the tab the first one had already opened.
        tabs.setTabIndex(MainPageController::editor);
        community.setMenuIndex(VelmoraCommunityController::presets);
        vxui::tap(button);
        ASSERT_TRUE(button->userMenu()) << c.row;
        auto* menu = qobject_cast<LoginedPage*>(button->userMenu()->content());
        ASSERT_NE(menu, nullptr);
        QAbstractButton* row = menu->row(QString::fromLatin1(c.row));
        ASSERT_NE(row, nullptr) << c.row;
        vxui::tap(row);
        EXPECT_EQ(tabs.tabIndex(), MainPageController::community) << c.row;
        EXPECT_EQ(community.menuIndex(), c.menuIndex) << c.row;
        EXPECT_EQ(button->userMenu(), nullptr) << c.row;
        EXPECT_TRUE(user->isLogin());
    }
}

TEST_F(AccountViews, TheMenuListsItsRowsBelowTheButton)
{
    makeButton();
    signInAs(QString(), QStringLiteral("Zed"));
    vxui::tap(button);
    ASSERT_TRUE(button->userMenu());
    auto* menu = qobject_cast<LoginedPage*>(button->userMenu()->content());
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (auto* r : menu->rows())
        texts << r->text();
    EXPECT_EQ(texts, (QStringList{"Downloads", "My Uploads", "My Favorites", "My Subscription", "Log Out"}));
    // The card and the button have different parents, so both are mapped to the window before
    // their edges are compared.
    const QRect card(menu->card()->mapTo(window.get(), QPoint(0, 0)), menu->card()->size());
    const QRect at(button->mapTo(window.get(), QPoint(0, 0)), button->size());
    EXPECT_EQ(card.size(), QSize(LoginedPage::kWidth, LoginedPage::kHeight));
    EXPECT_GT(card.top(), at.bottom());
    EXPECT_LE(card.right(), 1300);
    EXPECT_GE(card.right(), at.right()) << "under the button, against the right edge";
}

TEST_F(AccountViews, LogOutSignsOutClosesTheMenuAndSaysSo)
{
    makeButton();
    signInAs(QString(), QStringLiteral("Zed"));
    // Starts on the editor because a menu row may switch to the community tab, and this one must
    // not.
    tabs.setTabIndex(MainPageController::editor);
    vxui::tap(button);
    ASSERT_TRUE(button->userMenu());
    auto* menu = qobject_cast<LoginedPage*>(button->userMenu()->content());
    ASSERT_NE(menu, nullptr);
    vxui::tap(menu->row(QStringLiteral("Log Out")));
    EXPECT_FALSE(user->isLogin());
    EXPECT_EQ(button->userMenu(), nullptr);
    EXPECT_EQ(interactions.toasts().back(), std::make_pair(QStringLiteral("Log out successfully"), VXToastKind::success));
    EXPECT_EQ(tabs.tabIndex(), MainPageController::editor) << "no tab change";
    EXPECT_EQ(button->shown(), VXUserInfo::Shown::signIn);
    // The user is signed out at once, but the stored token is removed by posted work, so that has
    // to run before the store is checked.
    drainPosted();
    EXPECT_FALSE(secrets.contains(QStringLiteral("token")));
}

TEST_F(AccountViews, ATapOutsideTheMenuOrEscapeClosesIt)
{
    makeButton();
    signInAs(QString(), QStringLiteral("Zed"));
    for (const char* way : {"outside", "Escape"}) {
        vxui::tap(button);
        ASSERT_TRUE(button->userMenu()) << way;
        // The menu's content is larger than the visible card, which is why a click on the content
        // itself can count as outside.
        auto* menu = qobject_cast<LoginedPage*>(button->userMenu()->content());
        if (std::string(way) == "outside")
            QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(300, 500));
        else
            QTest::keyClick(menu, Qt::Key_Escape);
        drainPosted();
        EXPECT_EQ(button->userMenu(), nullptr) << way;
        EXPECT_TRUE(user->isLogin());
    }
}

} // namespace
