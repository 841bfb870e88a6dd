// Steps of the community upload forms: fill the open patch upload form as a user would (typing
// into its fields, choosing styles, adding tags and a demo link), scroll its rows, pick a cover
// picture of ours (which opens the crop dialog) and confirm the crop.
#include "steps.h"

#include "Views/Cloud/upload/image_crop_page.h"
#include "Views/Cloud/upload/preset_upload_page.h"
#include "Views/Cloud/upload/tone_upload_page.h"
#include "Views/Cloud/upload/upload_rows.h"
#include "Widgets/VXTextFieldTags/textfield_tags.h"
#include "Widgets/dropdown/dropdown_search.h"
#include "Widgets/overlay/VXOverlayHost.h"
#include "main/my_app.h"
#include "model/VXAppModel.h"
#include "provider/upload/upload_cover.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

namespace {

// Sets the reason and gives back `failed` in one expression, which lets the steps use it inside a
// conditional return. `call.error` must point to a string.
EmuStepStatus fail(EmuStepCall& call, const QString& why)
{
    *call.error = why;
    return EmuStepStatus::failed;
}

// Walks the window's overlay layers and returns the content of the first open one that is a
// `Content`. Closed layers are skipped even if they still hold such a page. The result is null
// when the window has no host or no layer matches, so callers test it before use.
template <typename Content>
Content* openLayer(const EmuAppContext& ctx)
{
    VXOverlayHost* host = VXOverlayHost::forWidget(ctx.window);
    if (!host)
        return nullptr;
    for (const auto& layer : host->layers())
        if (auto* c = layer->isOpen() ? qobject_cast<Content*>(layer->content()) : nullptr)
            return c;
    return nullptr;
}

// Sends one key press per character, carrying the text but no key code, so the field's own key
// handling sees each character as it would in typing. Iteration is by UTF-16 unit: a character
// outside the basic plane would arrive as two halves.
void typeKeys(QWidget* field, const QString& text)
{
    field->setFocus();
    for (QChar c : text) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &key);
    }
}

// Return goes out as a key code without text, the reverse of `typeKeys`, because a line edit
// recognises it by its code.
void pressReturn(QWidget* field)
{
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(field, &key);
}

// A cover picture of ours: a warm sunset over dark hills.
QImage coverPicture()
{
    QImage image(1200, 700, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 700);
    // The gradient spans the full height, so the stop at 0.6 falls at y = 420, close to the sun's
    // centre at 430.
    sky.setColorAt(0, QColor(0xFF2B1B47u));
    sky.setColorAt(0.6, QColor(0xFFE8735Au));
    sky.setColorAt(1, QColor(0xFFF4B755u));
    p.fillRect(image.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFFFFE2A8u));
    p.drawEllipse(QPointF(760, 430), 90, 90);
    // The hills are drawn after the sun so that they cover its lower part: at x = 760 their edge
    // lies at y = 484, while the sun reaches down to 520. The outline starts and ends in the
    // bottom corners, which fills everything below the ridge.
    p.setBrush(QColor(0xFF1A1420u));
    QPolygonF hills;
    hills << QPointF(0, 700) << QPointF(0, 520) << QPointF(260, 440) << QPointF(520, 540) << QPointF(820, 470)
          << QPointF(1200, 560) << QPointF(1200, 700);
    p.drawPolygon(hills);
    return image;
}

} // namespace

VX_EMU_STEP("upload-fill", "upload-fill   (fills the open patch upload form: texts, styles, tags, a demo link)")
{
    auto* page = openLayer<VXPresetUploadPage>(ctx);
    if (!page)
        return fail(call, QStringLiteral("upload-fill: no patch upload form"));
    const bool zh = ctx.language == QLatin1String("zh");
    // The cast is not checked at run time, so `stylesBox()` has to stay a
    // `DropdownSearch<QString>`.
    auto* styles = static_cast<DropdownSearch<QString>*>(page->stylesBox());
    // The wait comes before anything is typed: a pending step is run again from its top, and text
    // entered earlier would be entered twice. Two styles are needed because items 1 and 0 are
    // chosen below.
    if (styles->itemCount() < 2)
        return call.elapsedMs < 5000 ? EmuStepStatus::pending : fail(call, QStringLiteral("upload-fill: no styles"));
    styles->handleOnChangeSelectedItems({styles->itemText(1), styles->itemText(0)});
    typeKeys(page->textRow(VXUploadText::description)->box(),
             zh ? QStringLiteral("温暖的过载，适合布鲁斯独奏，前级推得很满。") : QStringLiteral("Warm overdrive for blues leads, with the preamp pushed hard."));
    typeKeys(page->textRow(VXUploadText::song)->line(), QStringLiteral("Midnight Road"));
    typeKeys(page->textRow(VXUploadText::band)->line(), QStringLiteral("The Loopbacks"));
    typeKeys(page->textRow(VXUploadText::artist)->line(), QStringLiteral("Sam Player"));
    QLineEdit* tags = page->tagsRow()->tags()->input();
    // Each tag ends with a comma key and no Return follows. The Chinese run closes its last tag
    // with the full-width comma, so both kinds get used.
    typeKeys(tags, QStringLiteral("blues,"));
    typeKeys(tags, QStringLiteral("lead,"));
    typeKeys(tags, zh ? QStringLiteral("过载，") : QStringLiteral("overdrive,"));
    // `value(0)` gives null for an empty list where indexing would not be allowed. Failing here
    // leaves the texts and tags already entered in the form.
    QLineEdit* link = page->linkRows(VXLinkList::audio)->lineEdits().value(0);
    if (!link)
        return fail(call, QStringLiteral("upload-fill: no audio row"));
    typeKeys(link, QStringLiteral("https://www.watch.demo.invalid/watch?v=dQw4w9WgXcQ&t=42"));
    pressReturn(link);
    // Takes the focus away from the link field, so the form is not left with a field being edited.
    page->setFocus();
    return EmuStepStatus::done;
}

VX_EMU_STEP("upload-scroll", "upload-scroll <0..100>   (scrolls the open patch upload form's rows to that share)")
{
    auto* page = openLayer<VXPresetUploadPage>(ctx);
    // A missing form leaves `area` null too, so one test covers both cases.
    auto* area = page ? qobject_cast<QScrollArea*>(page->rowsArea()) : nullptr;
    if (!area)
        return fail(call, QStringLiteral("upload-scroll: no patch upload form"));
    QScrollBar* bar = area->verticalScrollBar();
    // Multiplies before dividing, as whole-number division first would lose the share: with a
    // range of 0 to 850, 50 gives 42500 / 100 = 425. A missing argument counts as 0, the top, and
    // the bar itself clamps values outside its range.
    bar->setValue(bar->minimum() + (bar->maximum() - bar->minimum()) * intArg(call, 0, 0) / 100);
    return EmuStepStatus::done;
}

VX_EMU_STEP("upload-cover", "upload-cover   (picks a cover picture of ours in the open patch upload form: the crop opens)")
{
    auto* page = openLayer<VXPresetUploadPage>(ctx);
    if (!page)
        return fail(call, QStringLiteral("upload-cover: no patch upload form"));
    // The folder and the picture in it are deleted when this step returns, so whatever needs the
    // file must have read it by then.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("sunset.png"));
    if (!folder.isValid() || !coverPicture().save(path, "PNG"))
        return fail(call, QStringLiteral("upload-cover: cannot write the picture"));
    page->controller().cover().picked(path);
    // Checked in the same call, with no `pending`: the crop has to open while `picked` runs.
    if (!openLayer<ImageCropPage>(ctx))
        return fail(call, QStringLiteral("upload-cover: the crop did not open"));
    return EmuStepStatus::done;
}

VX_EMU_STEP("crop-sure", "crop-sure   (clicks Sure of the open crop dialog)")
{
    auto* crop = openLayer<ImageCropPage>(ctx);
    // There is no waiting here, so the crop dialog must already be open when the step starts.
    if (!crop)
        return fail(call, QStringLiteral("crop-sure: no crop dialog"));
    clickAt(crop->sureButton(), crop->sureButton()->rect().center());
    return EmuStepStatus::done;
}

VX_EMU_STEP("upload-help", "upload-help audio|video   (clicks \"How to upload\" of the open patch upload form's audio or video rows)")
{
    auto* page = openLayer<VXPresetUploadPage>(ctx);
    if (!page)
        return fail(call, QStringLiteral("upload-help: no patch upload form"));
    // Only the exact word `video` selects the video rows; any other word, or none, means audio.
    VXUploadLinkRows* rows = page->linkRows(call.args.value(0) == QLatin1String("video") ? VXLinkList::video : VXLinkList::audio);
    QAbstractButton* help = rows->helpButton();
    if (!help->isVisible())
        return fail(call, QStringLiteral("upload-help: the link is not on screen (scroll first)"));
    clickAt(help, help->rect().center());
    if (!openLayer<VXUploadHelp>(ctx))
        return fail(call, QStringLiteral("upload-help: the click opened nothing"));
    return EmuStepStatus::done;
}

VX_EMU_STEP("upload-captures", "upload-captures <slot> ...   (opens the capture upload form for these capture slots, as the capture manager does)")
{
    VXAppModel* root = VXAppModel::instance();
    if (!root || !MyApp::instance())
        return fail(call, QStringLiteral("upload-captures: no app"));
    QList<int> slots;
    // A word that is not a number becomes slot 0, and repeated slots are kept: `2 5 x` gives 2, 5,
    // 0.
    for (const QString& a : call.args)
        slots << a.toInt();
    if (slots.isEmpty())
        slots << 0;
    // Static, so the reference to the form outlives the step and later steps can work on it.
    // Another run replaces it.
    static VXOverlayRef form;
    form = VXToneUploadPage::open(ctx.window,
                                  {root->communityRequests(), root->userProvider(), root->connectivity(),
                                   MyApp::instance()->interactions(), root->captures(), root->connectedDevice()},
                                  slots);
    return form && form->isOpen() ? EmuStepStatus::done : fail(call, QStringLiteral("upload-captures: no form"));
}
