// Steps of the community account: the app bar's user button, the sign-in dialog (typing, the
// password eye, Login) and the user menu's rows. They click and type with real input events, as a
// user would, so a control that does nothing fails here. With --community the program runs a
// stand-in community server (the sign-in answers after a second, with an avatar of ours).
#include "steps.h"

#include "Views/User/LoginPage.h"
#include "Views/User/LoginedPage.h"
#include "Views/User/VXUserInfo.h"
#include "Widgets/overlay/VXOverlayHost.h"
#include "model/VXAppModel.h"
#include "provider/user_provider.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Records the reason and hands back the failed status, so a step can report an error in a single
// return statement. It writes through call.error, which must therefore point at a string.
EmuStepStatus fail(EmuStepCall& call, const QString& why)
{
    *call.error = why;
    return EmuStepStatus::failed;
}

// Null stands for both "not created yet" and "created but hidden", so the caller can simply keep
// waiting in either case.
VXUserInfo* userButton(const EmuAppContext& ctx)
{
    auto* b = ctx.window->findChild<VXUserInfo*>();
    return b && b->isVisible() ? b : nullptr;
}

// Returns the content of the first open layer whose content is itself a Content. The cast looks at
// the content widget alone, so a Content nested deeper inside a layer is not found. A window
// without an overlay host gives null too.
template <typename Content>
Content* openLayer(const EmuAppContext& ctx)
{
    VXOverlayHost* host = VXOverlayHost::forWidget(ctx.window);
    if (!host)
        return nullptr;
    // A closed layer may still be in the list. The conditional turns it into null, so its content
    // is never returned.
    for (const auto& layer : host->layers())
        if (auto* c = layer->isOpen() ? qobject_cast<Content*>(layer->content()) : nullptr)
            return c;
    return nullptr;
}

// Types `text` into the field as keys (clearing it first).
void typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    // With everything selected, one Backspace empties the field. This matters when `text` is
    // empty: the loop below then sends nothing and the field stays cleared.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(field, &press);
    for (QChar c : text) {
        // The key code is 0 because the line edit inserts the event's text, not its key. "ab"
        // arrives as two presses, so the field sees each character as a separate edit.
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &key);
    }
}

} // namespace

VX_EMU_STEP("user-button", "user-button   (clicks the app bar's user button: the sign-in dialog or the user menu)")
{
    auto* b = userButton(ctx);
    // Pending lets the step be tried again while the window is still building; after five seconds
    // the missing button counts as a failure.
    if (!b)
        return call.elapsedMs < 5000 ? EmuStepStatus::pending : fail(call, QStringLiteral("user-button: no user button"));
    clickAt(b, b->rect().center());
    // This is checked right after the click, so the dialog or menu has to exist by the time the
    // click returns.
    if (!b->signInDialog() && !b->userMenu())
        return fail(call, QStringLiteral("user-button: the click opened nothing"));
    return EmuStepStatus::done;
}

VX_EMU_STEP("login-type", "login-type <email> [password]   (types into the open sign-in dialog's fields)")
{
    auto* page = openLayer<LoginPage>(ctx);
    if (!page)
        return fail(call, QStringLiteral("login-type: no sign-in dialog"));
    typeInto(page->emailField(), call.args.value(0));
    // Without a second argument value(1) is an empty string, which clears the password field.
    typeInto(page->passwordField(), call.args.value(1));
    return EmuStepStatus::done;
}

VX_EMU_STEP("login-eye", "login-eye   (clicks the password's eye)")
{
    auto* page = openLayer<LoginPage>(ctx);
    if (!page)
        return fail(call, QStringLiteral("login-eye: no sign-in dialog"));
    // The mode is kept from before the click, because the test is that it changes, whichever way
    // the eye was set.
    const auto echo = page->passwordField()->echoMode();
    clickAt(page->eyeButton(), page->eyeButton()->rect().center());
    if (page->passwordField()->echoMode() == echo)
        return fail(call, QStringLiteral("login-eye: the password's look did not change"));
    return EmuStepStatus::done;
}

VX_EMU_STEP("login-submit", "login-submit   (clicks Login)")
{
    auto* page = openLayer<LoginPage>(ctx);
    if (!page)
        return fail(call, QStringLiteral("login-submit: no sign-in dialog"));
    // Done means only that the click was delivered. The answer to the sign-in comes later and is
    // not awaited here.
    clickAt(page->loginButton(), page->loginButton()->rect().center());
    return EmuStepStatus::done;
}

VX_EMU_STEP("user-menu", "user-menu <row 0..4>   (clicks a row of the open user menu: Downloads .. Log Out)")
{
    auto* menu = openLayer<LoginedPage>(ctx);
    if (!menu)
        return fail(call, QStringLiteral("user-menu: no user menu"));
    // A missing argument gives -1, and value() returns null for an index outside the list, so both
    // end in the "no row" message.
    QAbstractButton* row = menu->rows().value(intArg(call, 0, -1));
    if (!row)
        return fail(call, QStringLiteral("user-menu: no row %1").arg(call.args.value(0)));
    clickAt(row, row->rect().center());
    return EmuStepStatus::done;
}

VX_EMU_STEP("signed-in-as", "signed-in-as <nickname> [avatar address]   (the user as a sign-in leaves it, without the dialog)")
{
    VXAppModel* root = VXAppModel::instance();
    if (!root)
        return fail(call, QStringLiteral("signed-in-as: no app"));
    // The order differs from the step's own: the avatar address, its second argument, goes first
    // and the nickname third. Without an avatar argument an empty string is passed.
    root->userProvider().setUserData(call.args.value(1), QStringLiteral("player@example.com"), call.args.value(0),
                                     QStringLiteral("emulated-token"), QStringLiteral("42"));
    return EmuStepStatus::done;
}
