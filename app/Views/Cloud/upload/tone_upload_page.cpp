/*
 * Builds the capture upload form over its controller and keeps the three choice dropdowns
 * (category, style, instrument) current. The constructor adds the rows in screen order and fills
 * the dropdowns through refreshCatalogue(), which runs again on each catalogue or choice signal. A
 * picked label is turned back into the item's id and handed to the controller. open() shows the
 * page first and starts the controller after that.
 */
#include "Views/Cloud/upload/tone_upload_page.h"

#include "Views/Cloud/upload/upload_rows.h"
#include "Widgets/dropdown/dropdown_search.h"
#include "provider/upload/upload_fields.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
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

using Choice = VXToneUploadController::Choice;

QString trKey(const char* key) { return vxTr(QString::fromUtf8(key)); }

} // namespace

VXToneUploadPage::VXToneUploadPage(const VXToneUploadServices& services, QList<int> slots, VXUploadTiming timing,
                                   QWidget* parent)
    : VXUploadPanel(VXUploadUi::kPanelWidth, VXUploadUi::kPanelHeight, parent),
      _controller(new VXToneUploadController(services, std::move(slots), timing, VXDemoLinkHosts::fromBuild(), this))
{
    setObjectName(QStringLiteral("toneUploadPage"));
    const VXUploadUi::Form form =
        VXUploadUi::beginForm(this, trKey("Upload Your Dodod Evuda"), _controller->fileLines(),
                              trKey("Product") + QStringLiteral(" : ") + _controller->productName());
    _close = form.close;
    QVBoxLayout* rows = form.rows;
    VXUploadFields& fields = _controller->fields();
    // The choice's value is the index in `_boxes`, so refreshCatalogue() finds the box again by
    // the same value. The box stays empty until that call.
    const auto addBox = [&](Choice choice, const char* label) {
        auto* box = new DropdownSearch<QString>(VXUploadUi::choiceConfig({}, std::nullopt, 160));
        _boxes[int(choice)] = box;
        rows->addWidget(VXUploadUi::row(VXUploadUi::labelColumn(trKey(label), true), VXUploadUi::fixedHeight(box, 36)));
    };
    addBox(Choice::category, "Category ");
    addBox(Choice::style, "Style ");
    // No pointer to this row is kept: it follows the fields through their signals.
    rows->addWidget(new VXUploadTextRow(fields, VXUploadText::name, trKey(" Name"), trKey("Please type in clone file name"), true));
    addBox(Choice::instrument, "Instrument ");
    rows->addWidget(new VXUploadTextRow(fields, VXUploadText::description, trKey("Description  "),
                                        trKey("Please enter a clone file description"), true));
    rows->addWidget(new VXUploadTagsRow(fields));
    rows->addWidget(new VXUploadCoverRow(_controller->cover()));
    rows->addWidget(new VXUploadLinkRows(fields, VXLinkList::audio));
    rows->addWidget(new VXUploadLinkRows(fields, VXLinkList::video));
    rows->addWidget(VXUploadUi::privacyRow(fields));
    _upload = VXUploadUi::finishForm(this, form, trKey("Upload Your Dodod Evuda"), 260, [this] { _controller->upload(); });
    _overlay = VXUploadOverlay::follow(this, *_controller);

    connect(_controller, &VXToneUploadController::catalogueChanged, this, &VXToneUploadPage::refreshCatalogue);
    connect(_controller, &VXToneUploadController::choiceChanged, this, &VXToneUploadPage::refreshCatalogue);
    refreshCatalogue();
}

VXToneUploadPage::~VXToneUploadPage() = default;

void VXToneUploadPage::refreshCatalogue()
{
    // The boxes keep their widgets; each gets a fresh config made from the controller's present
    // items.
    for (Choice choice : {Choice::category, Choice::style, Choice::instrument}) {
        const QList<VXToneUploadController::Item> items = _controller->items(choice);
        QStringList labels;
        std::optional<QString> selected;
        for (const auto& item : items) {
            labels << item.label;
            // The selection is matched by id, since the controller stores ids. When no item has
            // the chosen id, the box shows no selection.
            if (item.id == _controller->chosenId(choice))
                selected = item.label;
        }
        DropdownSearchConfig<QString> c = VXUploadUi::choiceConfig(labels, selected, 160);
        if (items.isEmpty())
            c.items = std::nullopt; // nothing to choose from: "No data found"
        // `items` and `labels` are copies made in the same loop, so an index in one fits the other
        // even after the controller's items change.
        c.onChanged = [ctl = QPointer<VXToneUploadController>(_controller), choice, items, labels](const std::optional<QString>& label) {
            if (!ctl)
                return;
            // With labels {A, B} and ids {7, 9}, picking B gives position 1 and chooses 9. A
            // cleared selection gives -1 and chooses 0.
            const int at = label ? int(labels.indexOf(*label)) : -1;
            ctl->choose(choice, at >= 0 ? items.at(at).id : 0);
        };
        // The cast must name the item type that addBox() created the boxes with.
        static_cast<DropdownSearch<QString>*>(_boxes[int(choice)])->refresh(c);
    }
}

VXOverlayRef VXToneUploadPage::open(QWidget* context, const VXToneUploadServices& services, QList<int> slots)
{
    // An empty slot list is turned away here as well, before a page or controller is made.
    if (!VXOverlayHost::forWidget(context) || slots.isEmpty())
        return VXOverlayHandle::makeClosed();
    auto* page = new VXToneUploadPage(services, std::move(slots));
    VXOverlayRef handle = openOn(context, page, false);
    // By now the page holds its handle, so closeSelf() works if the controller asks to close while
    // starting.
    page->_controller->start();
    return handle;
}


// The overlay is outside the layout and takes the page's size from here.
void VXToneUploadPage::resizeEvent(QResizeEvent*) { _overlay->setGeometry(rect()); }


