// The upload forms as the user meets them, under the offscreen platform: each row follows its
// field's announcement (the name set at opening, the counters, the styles, the link rows and a
// validated link, the overlay and its progress), the close control and a closing controller take
// the form away, and the crop dialog hands over a 3 : 2 part of the picture or nothing.
#include "UploadRig.h"

#include "../ui/ui_helpers.h"

#include "Views/Cloud/upload/image_crop_page.h"
#include "Views/Cloud/upload/patch_list_upload.h"
#include "provider/user_menu_controller.h"
#include "Views/Cloud/upload/preset_upload_page.h"
#include "Views/Cloud/upload/tone_upload_page.h"
#include "Views/Cloud/upload/upload_rows.h"
#include "Widgets/VXTextFieldTags/textfield_tags.h"
#include "Widgets/dropdown/dropdown_search.h"
#include "model/GlobalDataStruct.h"
#include "model/VXAppModel.h"
#include "model/VXCaptureList.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "provider/filter_control.h"
#include "provider/upload/upload_cover.h"
#include "provider/upload/upload_fields.h"
#include "vx_components_package/vx_text.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSignalSpy>

namespace {

using vxtest::StandInReply;

// The reply holds two styles and a single instrument, and the tests lean on those numbers: two
// items in the styles box, Rock mapped to id 4, and "Electric guitar" as the one instrument there
// is to show.
const QByteArray kCatalogue = R"({"code":200,"state":"success","msg":"","data":{
    "proList":[],
    "musicals":[{"id":2,"name":"电吉他","en_name":"Electric guitar","color":[],"icon":""}],
    "styles":[{"id":4,"zh_name":"摇滚","en_name":"Rock","displayedName":"Rock"},{"id":7,"zh_name":"爵士","en_name":"Jazz","displayedName":"Jazz"}],
    "tags":[],"sort":[]}})";

// Runs the preset form against a scripted server and a library of 300 numbered patches. A test
// opens the form through openPatchForm(), which keeps it in `handle`, then drives either the
// widgets or the controller and checks the other side. TearDown closes the form before it drops
// the objects handed over by services().
class UploadViews : public vxtest::UploadRig {
protected:
    void SetUp() override
    {
        UploadRig::SetUp();
        signIn(QStringLiteral("tok"));
        vxui::openWindow(window, host);
        root = std::make_unique<VXAppModel>();
        QList<VXPresetListModel> rows;
        // Each name carries its own index, so a test can tell from the text which patch a form
        // took: index 4 gives "Patch 4".
        for (int i = 0; i < 300; ++i) {
            VXPresetListModel row;
            row.name = QStringLiteral("Patch %1").arg(i);
            rows << row;
        }
        root->presetLibrary().setPresetList(rows);
        // Scripted before any test asks for the catalogue; nothing is requested until getData() is
        // called on the filters.
        server.script("/api/v1/FilterWhere", StandInReply::json(kCatalogue));
        filters = std::make_unique<FilterControl>(*requests);
    }
    void TearDown() override
    {
        // Empty in the tests that open no form through it, such as those for the crop dialog and
        // the patch list.
        if (handle)
            handle->close();
        handle.reset();
        // Closing a form leaves its layer to a deferred delete, so what is posted is run here,
        // while the filters and the root are still alive.
        vxtest::drainPosted();
        filters.reset();
        root.reset();
        vxui::closeWindow(window, host);
        UploadRig::TearDown();
    }
    VXPresetUploadServices services()
    {
        // The braces fill the struct by position, so this order has to follow its declaration.
        return {*requests,           *user,        connectivity,           *filters,           interactions,
                root->presetLibrary(), root->captures(), root->connectedDevice(), root->presetLinks(), root->globalSettings()};
    }
    // Returns null when the form did not open, hence the ASSERT_NE after most calls. Each call
    // replaces `handle`, so a page pointer from an earlier call must not be used afterwards. Of
    // the default patches 4 and 9, the first gives the form its name.
    VXPresetUploadPage* openPatchForm(QList<int> patches = {4, 9})
    {
        handle = VXPresetUploadPage::open(window.get(), services(), std::move(patches));
        // The cast is unchecked; it holds because the layer was opened by VXPresetUploadPage
        // itself one line above.
        return handle && handle->isOpen() ? static_cast<VXPresetUploadPage*>(handle->content()) : nullptr;
    }

    std::unique_ptr<QWidget> window;
    std::unique_ptr<VXOverlayHost> host;
    std::unique_ptr<VXAppModel> root;
    std::unique_ptr<FilterControl> filters;
    VXOverlayRef handle;
};

TEST_F(UploadViews, TheNameRowShowsTheFirstPatchAndFollowsItsField)
{
    VXPresetUploadPage* page = openPatchForm();
    ASSERT_NE(page, nullptr);
    VXUploadTextRow* name = page->textRow(VXUploadText::name);
    EXPECT_EQ(name->line()->text(), QStringLiteral("Patch 4"));
    // "Patch 4" has 7 characters.
    EXPECT_EQ(name->counter()->text(), QStringLiteral("(7 / 50)"));
    // Set on the field, not in the widget, so the next two checks prove that the row listens to
    // its field.
    page->controller().fields().setText(VXUploadText::name, QStringLiteral("Lead tone"));
    EXPECT_EQ(name->line()->text(), QStringLiteral("Lead tone"));
    EXPECT_EQ(name->counter()->text(), QStringLiteral("(9 / 50)"));
    // Typing goes to the field; a paste over the limit is cut.
    name->line()->setFocus();
    // With everything selected the first key replaces "Lead tone"; without it the nine old
    // characters would stay in front and the expected run of z would not match.
    name->line()->selectAll();
    // Five keys more than the limit of 50: the last five must be dropped from the field and from
    // the counter alike.
    QTest::keyClicks(name->line(), QString(55, QLatin1Char('z')));
    EXPECT_EQ(page->controller().fields().text(VXUploadText::name), QString(50, QLatin1Char('z')));
    EXPECT_EQ(name->counter()->text(), QStringLiteral("(50 / 50)"));
    VXUploadTextRow* desc = page->textRow(VXUploadText::description);
    // One character over the limit, put in as a whole and not key by key, so the cut has to work
    // on text that arrives in one piece.
    desc->box()->setPlainText(QString(601, QLatin1Char('d')));
    EXPECT_EQ(desc->box()->toPlainText().size(), 600);
    EXPECT_EQ(desc->counter()->text(), QStringLiteral("(600 / 600)"));
}

TEST_F(UploadViews, TheTagsRowShowsEveryChipAndItsCounter)
{
    VXPresetUploadPage* page = openPatchForm();
    ASSERT_NE(page, nullptr);
    VXTextFieldTags* tags = page->tagsRow()->tags();
    page->tagsRow()->setFocus();
    for (const char* typed : {"blues,", "lead,", "overdrive,"})
        tags->controller()->onChanged(QString::fromUtf8(typed));
    // Lets the pending layout run, since the chip positions are measured below.
    QApplication::processEvents();
    EXPECT_EQ(page->controller().fields().tagsText(), QStringLiteral("blues,lead,overdrive"));
    EXPECT_EQ(page->tagsRow()->counter()->text(), QStringLiteral("(3 / 5)"));
    // An assertion and not an expectation, because the loop and deleteButtonOf(0) below need the
    // chips to exist.
    ASSERT_EQ(tags->chips().size(), 3);
    // Three short tags fit the row: none is cut off or hidden behind the input.
    auto* row = tags->findChild<QScrollArea*>();
    ASSERT_NE(row, nullptr);
    for (QWidget* chip : tags->chips()) {
        // The chip's rectangle is moved into the viewport's coordinates, so that contains() fails
        // if even one edge is scrolled or clipped away.
        const QRect onRow(chip->mapTo(row->viewport(), QPoint(0, 0)), chip->size());
        EXPECT_TRUE(row->viewport()->rect().contains(onRow)) << chip->x();
    }
    // A removed chip leaves the others in the tags text.
    vxui::tap(tags->deleteButtonOf(0));
    // Chip 0 was "blues", so the other two keep their order.
    EXPECT_EQ(page->controller().fields().tagsText(), QStringLiteral("lead,overdrive"));
    EXPECT_EQ(page->tagsRow()->counter()->text(), QStringLiteral("(2 / 5)"));
}

TEST_F(UploadViews, StylesAndInstrumentFollowTheCatalogueAndTheChoice)
{
    VXPresetUploadPage* page = openPatchForm();
    ASSERT_NE(page, nullptr);
    auto* styles = static_cast<DropdownSearch<QString>*>(page->stylesBox());
    EXPECT_EQ(styles->itemCount(), 0); // no catalogue yet
    // The spy has to exist before getData(), or an early signal would be missed. wait() then runs
    // the event loop, which lets the reply come in, for at most five seconds.
    QSignalSpy loaded(filters.get(), &FilterControl::filterDataChanged);
    filters->getData();
    ASSERT_TRUE(loaded.wait(5000));
    EXPECT_EQ(styles->itemCount(), 2);
    // Nothing was chosen here: the only instrument in the catalogue fills the box by itself.
    EXPECT_EQ(static_cast<DropdownSearch<QString>*>(page->instrumentBox())->fieldText(), QStringLiteral("Electric guitar"));
    page->controller().chooseStyles({QStringLiteral("Jazz"), QStringLiteral("Rock")});
    EXPECT_EQ(page->stylesCounter()->text(), QStringLiteral("(2 / 3)"));
    // The order of the choice is kept, although the catalogue lists Rock before Jazz.
    EXPECT_EQ(styles->getSelectedItems(), (QList<QString>{"Jazz", "Rock"}));
    // A choice made in the box reaches the controller.
    styles->handleOnChangeSelectedItems({QStringLiteral("Rock")});
    // The box deals in names and the controller in ids: "Rock" comes back as 4 from the catalogue.
    EXPECT_EQ(page->controller().chosenStyleIds(), (QList<std::optional<int64_t>>{4}));
    EXPECT_EQ(page->stylesCounter()->text(), QStringLiteral("(1 / 3)"));
}

TEST_F(UploadViews, LinkRowsGrowAndShowTheValidatedLink)
{
    VXPresetUploadPage* page = openPatchForm();
    ASSERT_NE(page, nullptr);
    VXUploadLinkRows* audio = page->linkRows(VXLinkList::audio);
    ASSERT_EQ(audio->lineEdits().size(), 1);
    // The row count goes 1, 2, 3 and back to 2: one row added through the fields, one by the first
    // row's button, then one removed by the button at index 2.
    page->controller().fields().addLinkRow(VXLinkList::audio);
    ASSERT_EQ(audio->lineEdits().size(), 2);
    vxui::tap(audio->rowButtons().at(0)); // the first row's add
    ASSERT_EQ(audio->lineEdits().size(), 3);
    vxui::tap(audio->rowButtons().at(2)); // a later row's remove
    ASSERT_EQ(audio->lineEdits().size(), 2);
    // Fetched only after the last change of rows, so the pointer belongs to a row that is still
    // shown.
    QLineEdit* edit = audio->lineEdits().at(1);
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("see https://www.portal.test/video/BV5?p=2"));
    // Return is what submits the typed text for validation.
    QTest::keyClick(edit, Qt::Key_Return);
    // The build's hosts are not the test's: this link is refused, and the row emptied.
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(toastTexts().last(), QStringLiteral("Link format error"));
    page->controller().fields().setText(VXUploadText::band, QStringLiteral("x")); // unrelated: rows stay
    EXPECT_EQ(audio->lineEdits().size(), 2);
}

TEST_F(UploadViews, TheOverlayCoversTheFormWhileFilesGoUp)
{
    VXPresetUploadPage* page = openPatchForm();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->overlay()->isVisible());
    // What the controller announces while uploading.
    QMetaObject::invokeMethod(&page->controller(), "overlayChanged", Q_ARG(bool, true));
    // Invoked by name, so the Q_ARG types must match the signal's parameters. The calls run
    // directly, as both sides live in one thread, and the effects can be checked without an event
    // loop. A name that no longer matches would show only as a failed check below.
    QMetaObject::invokeMethod(&page->controller(), "progressChanged", Q_ARG(double, 0.5));
    QMetaObject::invokeMethod(&page->controller(), "progressTextChanged", Q_ARG(QString, QStringLiteral("Uploading")));
    EXPECT_TRUE(page->overlay()->isVisible());
    // geometry() is in the parent's coordinates, so equality with the page's own rectangle means
    // that the overlay covers it from corner to corner.
    EXPECT_EQ(page->overlay()->geometry(), page->rect());
    EXPECT_DOUBLE_EQ(page->overlay()->progress(), 0.5);
    EXPECT_EQ(page->overlay()->text(), QStringLiteral("Uploading"));
    // The close control is under it: a tap there does nothing.
    const QPoint at = page->closeButton()->mapTo(page, page->closeButton()->rect().center());
    // The click is delivered to the overlay itself. `at` was computed in page coordinates, which
    // are also the overlay's, because both start at (0, 0) and have the same size.
    QTest::mouseClick(page->overlay(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(handle->isOpen());
    QMetaObject::invokeMethod(&page->controller(), "overlayChanged", Q_ARG(bool, false));
    EXPECT_FALSE(page->overlay()->isVisible());
}

TEST_F(UploadViews, TheCloseControlAndTheControllerCloseTheFormAndItsStaging)
{
    VXPresetUploadPage* page = openPatchForm();
    ASSERT_NE(page, nullptr);
    // Copied now, because the controller is gone by the time the folder is checked again.
    const QString staging = page->controller().stagingFolder();
    EXPECT_TRUE(QDir(staging).exists());
    vxui::tap(page->closeButton());
    EXPECT_FALSE(handle->isOpen());
    // isOpen() turns false at once, but the staging folder goes only when the form is destroyed.
    // Deferred deletes are asked for by type, since plain event processing may leave them queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the layer goes with its form
    EXPECT_FALSE(QDir(staging).exists());

    page = openPatchForm();
    ASSERT_NE(page, nullptr);
    Q_EMIT page->controller().closeRequested();
    EXPECT_FALSE(handle->isOpen());
    // A tap outside does not close it.
    page = openPatchForm();
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(handle->isOpen());
}

TEST_F(UploadViews, APickedPictureOpensTheCropAndSureUploadsTheFramedPart)
{
    VXPresetUploadPage* page = openPatchForm();
    ASSERT_NE(page, nullptr);
    // Scripted before the tap on the sure button; its fileId "f" is what the cover must hold at
    // the end.
    server.script("/api/v1/uploadPresetCover", StandInReply::json(R"({"code":200,"data":{"fileId":"f","url":"u"}})"));
    QImage picture(900, 300, QImage::Format_RGB32); // wide: the frame takes the full height
    picture.fill(Qt::darkCyan);
    Q_EMIT page->controller().cover().cropRequested(picture);
    VXOverlayRef crop = page->coverRow()->cropDialog();
    ASSERT_TRUE(crop && crop->isOpen());
    auto* cropPage = static_cast<ImageCropPage*>(crop->content());
    // The full height of 300 allows a width of 300 * 3 / 2 = 450, and centring leaves (900 - 450)
    // / 2 = 225 on the left.
    EXPECT_EQ(cropPage->view()->frame(), QRect(225, 0, 450, 300));
    // Made before the tap that starts the upload. The dialog closes at once, while the end of the
    // upload is awaited separately.
    QSignalSpy ended(&page->controller().cover(), &VXUploadCover::uploadEnded);
    vxui::tap(cropPage->sureButton());
    EXPECT_FALSE(crop->isOpen());
    ASSERT_TRUE(ended.wait(5000));
    EXPECT_EQ(page->controller().cover().fileId(), QStringLiteral("f"));
}

TEST_F(UploadViews, ThePatchListsUploadEntryChecksTheSignInAndOpensTheForm)
{
    UserInfoSharedInstance gate(*user);
    VXPatchListUpload port(services(), gate, window.get());
    // Upload is offered; the downloads import is not (no downloads store here).
    const auto entries = VXPresetListOperations::menuEntries(false, false, false, port.canImportDownloads(), true);
    for (const VXPatchMenuEntry& e : entries) {
        if (e.action == VXPatchMenuEntry::Action::upload)
            EXPECT_TRUE(e.enabled);
        if (e.action == VXPatchMenuEntry::Action::importFrom)
            EXPECT_EQ(e.submenuEnabled, (QList<bool>{false, true}));
    }
    QSignalSpy signIn(&gate, &UserInfoSharedInstance::signInRequested);
    user->logout();
    EXPECT_FALSE(port.checkLogin());
    // A refused check also asks for the sign-in, exactly once.
    EXPECT_EQ(signIn.count(), 1);
    // `this->` is needed: the local spy named signIn hides the fixture's method.
    this->signIn(QStringLiteral("tok"));
    EXPECT_TRUE(port.checkLogin());
    port.openPatchUpload({3, 5});
    // This form is opened by the port and not through `handle`, so it is found as the host's top
    // modal, and the test closes it itself at the end.
    VXOverlayRef top = host->topmostModal();
    ASSERT_TRUE(top && top->isOpen());
    // A checked cast, because the kind of form the port opens is part of what is tested.
    auto* page = qobject_cast<VXPresetUploadPage*>(top->content());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->controller().patches(), (QList<int>{3, 5}));
    port.openPatchUpload({7}); // one form at a time
    EXPECT_EQ(host->topmostModal(), top);
    top->close();
}

TEST(CropView, TheFrameStaysThreeByTwoAndInsideThePicture)
{
    QImage tall(200, 900, QImage::Format_RGB32);
    tall.fill(Qt::white);
    VXCropView view(tall);
    view.resize(368, 220);
    // The width is the limit: 200 / 3 gives 66 whole units of 3 by 2, so 198 by 132; a 67th unit
    // would need 201 pixels.
    EXPECT_EQ(view.frame(), QRect(0, 383, 198, 132)); // the largest whole 3 : 2 frame, centred
    // The right edge would be at 240 of 200 and the bottom at 910 of 900, so both axes need
    // correcting.
    view.setFrame(QRectF(150, 850, 90, 60)); // pushed past the corner: pulled back inside
    const QRect f = view.frame();
    // Compared in whole numbers, so the ratio must be exact and not merely close.
    EXPECT_EQ(f.width() * 2, f.height() * 3);
    EXPECT_TRUE(QRect(0, 0, 200, 900).contains(f));
    // The part is cut in the picture's own pixels, whatever size the view has on screen.
    EXPECT_EQ(view.framedPart().size(), f.size());
    view.setFrame(QRectF(0, 0, 5000, 5000)); // larger than the picture: the largest that fits
    EXPECT_EQ(view.frame().width(), 198);
}

TEST_F(UploadViews, CancelClosesTheCropWithoutAnUpload)
{
    QImage picture(300, 300, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    bool cropped = false;
    // Opened without a form, so the callback is the only way out for a picture. It holds a
    // reference to `cropped`, which must outlive the dialog.
    VXOverlayRef crop = ImageCropPage::open(window.get(), picture, [&cropped](const QImage&) { cropped = true; });
    ASSERT_TRUE(crop->isOpen());
    vxui::tap(static_cast<ImageCropPage*>(crop->content())->cancelButton());
    EXPECT_FALSE(crop->isOpen());
    EXPECT_FALSE(cropped);
    // The count covers the whole test, SetUp included, so neither the sign-in nor the opening may
    // connect either.
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST_F(UploadViews, TheCaptureFormFillsItsBoxesWhenTheCatalogueArrives)
{
    // Scripted before the page opens, because this form asks for its catalogue without a call from
    // the test. One category and one style are given, and the instruments are left empty on
    // purpose for the last check.
    server.script("/api/v1/tone/filterWhere", StandInReply::json(R"({"code":200,"state":"s","msg":"","data":{
        "categories":[{"id":3,"zh_name":"音箱","en_name":"Amp","font_color":"","light_bg_color":"","dark_bg_color":"","status":1}],
        "styles":[{"id":11,"zh_name":"摇滚","en_name":"Rock","font_color":"","light_bg_color":"","dark_bg_color":"","status":1}],
        "products":[],"musicalInstruments":[],"sort":[],"tags":[]}})"));
    const VXToneUploadServices s{*requests, *user, connectivity, interactions, root->captures(), root->connectedDevice()};
    handle = VXToneUploadPage::open(window.get(), s, {0});
    ASSERT_TRUE(handle->isOpen());
    auto* page = static_cast<VXToneUploadPage*>(handle->content());
    using Choice = VXToneUploadController::Choice;
    auto* category = static_cast<DropdownSearch<QString>*>(page->choiceBox(Choice::category));
    // Has to be checked before wait(), which runs the event loop and so lets the reply in.
    EXPECT_TRUE(category->itemsAbsent());
    QSignalSpy loaded(&page->controller(), &VXToneUploadController::catalogueChanged);
    ASSERT_TRUE(loaded.wait(5000));
    EXPECT_EQ(category->fieldText(), QStringLiteral("Amp"));
    EXPECT_EQ(static_cast<DropdownSearch<QString>*>(page->choiceBox(Choice::style))->fieldText(), QStringLiteral("Rock"));
    // An empty list in the catalogue leaves its box without items even after the reply, while the
    // boxes with a single entry show that entry.
    EXPECT_TRUE(static_cast<DropdownSearch<QString>*>(page->choiceBox(Choice::instrument))->itemsAbsent());
}

} // namespace
