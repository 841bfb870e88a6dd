/*
 * Builds the patch upload form and keeps it in step with its controller. The constructor lays out
 * the rows from top to bottom over the controller's fields, then sends the controller's change
 * signals to refreshCatalogue(), which refills the styles and instrument dropdowns. Choices travel
 * the other way: a dropdown's callback calls the controller, whose change signals bring the next
 * refresh. open() puts the page on the overlay host first and starts the controller second.
 */
#include "Views/Cloud/upload/preset_upload_page.h"

#include "Views/Cloud/upload/upload_rows.h"
#include "Widgets/dropdown/dropdown_search.h"
#include "provider/upload/upload_fields.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The literal goes to vxTr() unchanged, spaces included, so "Name " and "Name" are two different
// keys.
QString trKey(const char* key) { return vxTr(QString::fromUtf8(key)); }

// The styles box: the catalogue's styles, the chosen ones in the order chosen.
auto stylesConfig(VXPresetUploadController* controller)
{
    // The config is a snapshot of names and choices, so it is built anew for each refresh. The
    // controller is created before the dropdowns and Qt deletes children in that order; the
    // QPointer lets a late callback find null instead of a deleted object.
    return DropdownSearch<QString>::multiSelection(
        controller->styleNames(),
        [c = QPointer<VXPresetUploadController>(controller)](const QList<QString>& chosen) {
            if (c)
                c->chooseStyles(chosen);
        },
        controller->chosenStyleNames());
}

} // namespace

VXPresetUploadPage::VXPresetUploadPage(const VXPresetUploadServices& services, QList<int> patches,
                                       VXUploadTiming timing, QWidget* parent)
    : VXUploadPanel(VXUploadUi::kPanelWidth, VXUploadUi::kPanelHeight, parent), _controller(new VXPresetUploadController(services, std::move(patches), timing,
                                                               VXDemoLinkHosts::fromBuild(), this))
{
    setObjectName(QStringLiteral("presetUploadPage"));
    // Rows can be added from here until finishForm() puts the filled body into the scroll area.
    // The controller already exists, because the file lines and the product line are read from it.
    const VXUploadUi::Form form = VXUploadUi::beginForm(
        this, trKey("Upload Your Preset"), _controller->fileLines(),
        trKey("Product") + QStringLiteral(" : ") + _controller->productName() + QStringLiteral("      ") +
            trKey("Firmware Version") + QStringLiteral("   ") + _controller->firmwareVersion());
    _close = form.close;
    _rowsArea = form.scroll;
    QVBoxLayout* rows = form.rows;
    VXUploadFields& fields = _controller->fields();

    // Styles: up to three, in the order chosen.
    {
        // The box has no parent yet: the layout inside row() adopts it. labelColumn() sets
        // `_stylesCounter`, which refreshCatalogue() writes to without a check.
        auto* box = new DropdownSearch<QString>(stylesConfig(_controller));
        _styles = box;
        rows->addWidget(VXUploadUi::row(VXUploadUi::labelColumn(trKey("Styles"), true, &_stylesCounter),
                                        VXUploadUi::fixedHeight(box, 36)));
    }
    // The array is indexed by the enum's value, so a field used here must have a value below the
    // array's size of 5.
    _texts[int(VXUploadText::name)] =
        new VXUploadTextRow(fields, VXUploadText::name, trKey("Name "), trKey("Please type in Patch name"), true);
    rows->addWidget(_texts[int(VXUploadText::name)]);
    {
        // It starts empty; the refreshCatalogue() call at the constructor's end gives it its first
        // items.
        auto* box = new DropdownSearch<QString>(VXUploadUi::choiceConfig({}, std::nullopt, 160));
        _instrument = box;
        rows->addWidget(VXUploadUi::row(VXUploadUi::labelColumn(trKey("Instrument "), true), VXUploadUi::fixedHeight(box, 36)));
    }
    // The order of this table is the order of the rows on screen.
    const struct {
        VXUploadText field;
        const char* label;
        const char* hint;
        bool required;
    } texts[] = {
        {VXUploadText::description, "Description ", "Please enter a Patch description", true},
        {VXUploadText::song, "Song Title", "Please enter the Patch song name", false},
        {VXUploadText::band, "Band", "Please enter the band name", false},
        {VXUploadText::artist, "Artist", "Please enter the Bandman name", false},
    };
    for (const auto& t : texts) {
        _texts[int(t.field)] = new VXUploadTextRow(fields, t.field, trKey(t.label), trKey(t.hint), t.required);
        rows->addWidget(_texts[int(t.field)]);
    }
    _tags = new VXUploadTagsRow(fields);
    rows->addWidget(_tags);
    _cover = new VXUploadCoverRow(_controller->cover());
    rows->addWidget(_cover);
    _audio = new VXUploadLinkRows(fields, VXLinkList::audio);
    _video = new VXUploadLinkRows(fields, VXLinkList::video);
    rows->addWidget(_audio);
    rows->addWidget(_video);
    rows->addWidget(VXUploadUi::privacyRow(fields, &_privacy));
    _upload = VXUploadUi::finishForm(this, form, trKey("Upload Your Preset"), 240, [this] { _controller->upload(); });
    _overlay = VXUploadOverlay::follow(this, *_controller);

    connect(_controller, &VXPresetUploadController::catalogueChanged, this, &VXPresetUploadPage::refreshCatalogue);
    connect(_controller, &VXPresetUploadController::stylesChanged, this, &VXPresetUploadPage::refreshCatalogue);
    connect(_controller, &VXPresetUploadController::instrumentChanged, this, &VXPresetUploadPage::refreshCatalogue);
    // The signals report later changes only, so the first fill is made by hand.
    refreshCatalogue();
}

VXPresetUploadPage::~VXPresetUploadPage() = default;

void VXPresetUploadPage::refreshCatalogue()
{
    _stylesCounter->setText(_controller->styleCounterText());
    // The member has the base type, so the cast must name the item type the constructor created
    // the box with, QString.
    auto* styles = static_cast<DropdownSearch<QString>*>(_styles);
    styles->refresh(stylesConfig(_controller));
    const QStringList names = _controller->instrumentNames();
    // Without names there is no selection. Otherwise the position picks the label: position 1 of
    // {A, B} selects B.
    DropdownSearchConfig<QString> ic =
        VXUploadUi::choiceConfig(names, names.isEmpty() ? std::nullopt : std::optional<QString>(names.value(_controller->instrumentPosition())), 160);
    // `names` is captured by value, so the position is counted in the list the user chose from,
    // even if the controller has a newer one by then.
    ic.onChanged = [c = QPointer<VXPresetUploadController>(_controller), names](const std::optional<QString>& item) {
        if (c && item)
            c->chooseInstrument(int(names.indexOf(*item)));
    };
    static_cast<DropdownSearch<QString>*>(_instrument)->refresh(ic);
}

VXOverlayRef VXPresetUploadPage::open(QWidget* context, const VXPresetUploadServices& services, QList<int> patches)
{
    // Checked before the page is built, so openOn() below finds a host and `page` is still alive
    // when start() is called on it.
    if (!VXOverlayHost::forWidget(context))
        return VXOverlayHandle::makeClosed();
    auto* page = new VXPresetUploadPage(services, std::move(patches));
    VXOverlayRef handle = openOn(context, page, false);
    // openOn() has stored the panel's handle by now; a close request before that would find no
    // handle and do nothing.
    page->_controller->start();
    return handle;
}


// The overlay lies in no layout, so it is sized by hand. Qt holds back a hidden widget's resize
// event until it is shown, when the constructor has long set `_overlay`.
void VXPresetUploadPage::resizeEvent(QResizeEvent*) { _overlay->setGeometry(rect()); }


