#include "Views/Cloud/upload/preset_upload_page.h"

#include "Views/Cloud/upload/upload_rows.h"
#include "Views/User/user_artwork.h"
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

QString trKey(const char* key) { return vxTr(QString::fromUtf8(key)); }

} // namespace

VXPresetUploadPage::VXPresetUploadPage(const VXPresetUploadServices& services, QList<int> patches,
                                       VXUploadTiming timing, QWidget* parent)
    : VXUploadPanel(VXUploadUi::kPanelWidth, VXUploadUi::kPanelHeight, parent), _controller(new VXPresetUploadController(services, std::move(patches), timing,
                                                               VXDemoLinkHosts::fromBuild(), this))
{
    vxEnsureUserArtwork();
    setObjectName(QStringLiteral("presetUploadPage"));
    auto* column = new QVBoxLayout(this);
    VXScaled::margins(column, 20, 12, 20, 14);
    column->setSpacing(0);

    auto* head = new QHBoxLayout;
    head->addWidget(VXUploadUi::text(trKey("Upload Your Preset"), 20, VXUploadUi::kTitle, 1, 700), 1);
    _close = VXUploadUi::pictureButton(VXUserArtwork::kClose, 30);
    _close->setAccessibleName(QStringLiteral("close"));
    head->addWidget(_close);
    column->addLayout(head);
    VXScaled::addSpacing(column, 6);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    VXUploadUi::vxUploadStyleRows(scroll);
    _rowsArea = scroll;
    auto* body = new QWidget;
    auto* rows = new QVBoxLayout(body);
    VXScaled::margins(rows, 0, 0, 10, 10);
    VXScaled::spacing(rows, 14);
    VXUploadFields& fields = _controller->fields();

    rows->addWidget(VXUploadUi::divider());
    rows->addWidget(VXUploadUi::text(trKey("(Fields with red asterisks are required)"), 12, VXUploadUi::kFaint));
    // The files that go up.
    auto* files = new QWidget;
    auto* fileColumn = new QVBoxLayout(files);
    fileColumn->setContentsMargins(0, 0, 0, 0);
    VXScaled::spacing(fileColumn, 2);
    for (const QString& line : _controller->fileLines())
        fileColumn->addWidget(VXUploadUi::text(line, 13, VXUploadUi::kText));
    rows->addWidget(VXUploadUi::row(VXUploadUi::labelColumn(trKey("Upload Your Preset"), true), files));
    rows->addWidget(VXUploadUi::text(trKey("Product") + QStringLiteral(" : ") + _controller->productName() +
                                         QStringLiteral("      ") + trKey("Firmware Version") + QStringLiteral("   ") +
                                         _controller->firmwareVersion(),
                                     13, VXUploadUi::kText));
    // Styles: up to three, in the order chosen.
    {
        auto* box = new DropdownSearch<QString>(DropdownSearch<QString>::multiSelection(
            _controller->styleNames(),
            [c = QPointer<VXPresetUploadController>(_controller)](const QList<QString>& chosen) {
                if (c)
                    c->chooseStyles(chosen);
            },
            _controller->chosenStyleNames()));
        _styles = box;
        rows->addWidget(VXUploadUi::row(VXUploadUi::labelColumn(trKey("Styles"), true, &_stylesCounter),
                                        VXUploadUi::fixedHeight(box, 36)));
    }
    _texts[int(VXUploadText::name)] =
        new VXUploadTextRow(fields, VXUploadText::name, trKey("Name "), trKey("Please type in Patch name"), true);
    rows->addWidget(_texts[int(VXUploadText::name)]);
    {
        auto* box = new DropdownSearch<QString>(VXUploadUi::choiceConfig({}, std::nullopt, 160));
        _instrument = box;
        rows->addWidget(VXUploadUi::row(VXUploadUi::labelColumn(trKey("Instrument "), true), VXUploadUi::fixedHeight(box, 36)));
    }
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
    {
        const QStringList items{trKey("Public"), trKey("Privacy")};
        DropdownSearchConfig<QString> c = VXUploadUi::choiceConfig(items, items.value(fields.privacy()), 80);
        QPointer<VXUploadFields> f(&fields);
        c.onChanged = [f, items](const std::optional<QString>& item) {
            if (f && item)
                f->setPrivacy(int(items.indexOf(*item)));
        };
        auto* box = new DropdownSearch<QString>(c);
        _privacy = box;
        rows->addWidget(VXUploadUi::row(VXUploadUi::labelColumn(trKey("Privacy Setting"), true), VXUploadUi::fixedHeight(box, 36)));
    }
    rows->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    VXScaled::addSpacing(column, 12);
    _upload = VXUploadUi::accentButton(trKey("Upload Your Preset"), 240, 40);
    _upload->setObjectName(QStringLiteral("uploadButton"));
    column->addWidget(_upload, 0, Qt::AlignHCenter);

    _overlay = VXUploadOverlay::follow(this, *_controller);

    connect(_close, &QAbstractButton::clicked, this, &VXUploadPanel::closeSelf);
    connect(_upload, &QAbstractButton::clicked, this, [this] {
        // The fields give up the keyboard first, so a link being typed is validated before.
        if (QWidget* focused = focusWidget())
            focused->clearFocus();
        _controller->upload();
    });
    connect(_controller, &VXPresetUploadController::catalogueChanged, this, &VXPresetUploadPage::refreshCatalogue);
    connect(_controller, &VXPresetUploadController::stylesChanged, this, &VXPresetUploadPage::refreshCatalogue);
    connect(_controller, &VXPresetUploadController::instrumentChanged, this, &VXPresetUploadPage::refreshCatalogue);
    refreshCatalogue();
}

VXPresetUploadPage::~VXPresetUploadPage() = default;

void VXPresetUploadPage::refreshCatalogue()
{
    _stylesCounter->setText(_controller->styleCounterText());
    auto* styles = static_cast<DropdownSearch<QString>*>(_styles);
    auto sc = DropdownSearch<QString>::multiSelection(
        _controller->styleNames(),
        [c = QPointer<VXPresetUploadController>(_controller)](const QList<QString>& chosen) {
            if (c)
                c->chooseStyles(chosen);
        },
        _controller->chosenStyleNames());
    styles->refresh(sc);
    const QStringList names = _controller->instrumentNames();
    DropdownSearchConfig<QString> ic =
        VXUploadUi::choiceConfig(names, names.isEmpty() ? std::nullopt : std::optional<QString>(names.value(_controller->instrumentPosition())), 160);
    ic.onChanged = [c = QPointer<VXPresetUploadController>(_controller), names](const std::optional<QString>& item) {
        if (c && item)
            c->chooseInstrument(int(names.indexOf(*item)));
    };
    static_cast<DropdownSearch<QString>*>(_instrument)->refresh(ic);
}

VXOverlayRef VXPresetUploadPage::open(QWidget* context, const VXPresetUploadServices& services, QList<int> patches)
{
    if (!VXOverlayHost::forWidget(context))
        return VXOverlayHandle::makeClosed();
    auto* page = new VXPresetUploadPage(services, std::move(patches));
    VXOverlayRef handle = openOn(context, page, false);
    page->_controller->start();
    return handle;
}


void VXPresetUploadPage::resizeEvent(QResizeEvent*) { _overlay->setGeometry(rect()); }


