#include "Views/Cloud/upload/tone_upload_page.h"

#include "Views/Cloud/upload/upload_rows.h"
#include "Views/User/user_artwork.h"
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

DropdownSearchConfig<QString> boxConfig(const QStringList& items, std::optional<QString> selected, double maxHeight)
{
    DropdownSearchConfig<QString> c;
    c.items = items;
    c.selectedItem = std::move(selected);
    c.maxHeight = maxHeight;
    c.popupColor = QColor(0xFF2A2B30u);
    c.decoration.fill = QColor(0xFF0A0A0Bu);
    c.decoration.border = QColor(0xFF3B3C3Du);
    c.decoration.focusedBorder = VXColors::appMain();
    c.dfTextStyle = VXTextStyle{13, QColor(0xCC, 0xCC, 0xCC)};
    c.menuTextStyle = VXTextStyle{13, QColor(0xCE, 0xCE, 0xCE)};
    return c;
}

QWidget* fixedHeight(QWidget* w, double h)
{
    VXScaled::fixedHeight(w, h);
    return w;
}

} // namespace

VXToneUploadPage::VXToneUploadPage(const VXToneUploadServices& services, QList<int> slots, VXUploadTiming timing,
                                   QWidget* parent)
    : QWidget(parent),
      _controller(new VXToneUploadController(services, std::move(slots), timing, VXDemoLinkHosts::fromBuild(), this))
{
    vxEnsureUserArtwork();
    setObjectName(QStringLiteral("toneUploadPage"));
    VXScaled::fixedSize(this, VXUploadUi::kPanelWidth, VXUploadUi::kPanelHeight);
    auto* column = new QVBoxLayout(this);
    VXScaled::margins(column, 20, 12, 20, 14);
    column->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->addWidget(VXUploadUi::text(trKey("Upload Your Dodod Evuda"), 20, VXUploadUi::kTitle, 1, 700), 1);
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
    auto* body = new QWidget;
    auto* rows = new QVBoxLayout(body);
    VXScaled::margins(rows, 0, 0, 10, 10);
    VXScaled::spacing(rows, 14);
    VXUploadFields& fields = _controller->fields();

    rows->addWidget(VXUploadUi::divider());
    rows->addWidget(VXUploadUi::text(trKey("(Fields with red asterisks are required)"), 12, VXUploadUi::kFaint));
    auto* files = new QWidget;
    auto* fileColumn = new QVBoxLayout(files);
    fileColumn->setContentsMargins(0, 0, 0, 0);
    VXScaled::spacing(fileColumn, 2);
    for (const QString& line : _controller->fileLines())
        fileColumn->addWidget(VXUploadUi::text(line, 13, VXUploadUi::kText));
    rows->addWidget(VXUploadUi::row(VXUploadUi::labelColumn(trKey("Upload Your Dodod Evuda"), true), files));
    rows->addWidget(VXUploadUi::text(trKey("Product") + QStringLiteral(" : ") + _controller->productName(), 13,
                                     VXUploadUi::kText));
    const auto addBox = [&](Choice choice, const char* label) {
        auto* box = new DropdownSearch<QString>(boxConfig({}, std::nullopt, 160));
        _boxes[int(choice)] = box;
        rows->addWidget(VXUploadUi::row(VXUploadUi::labelColumn(trKey(label), true), fixedHeight(box, 36)));
    };
    addBox(Choice::category, "Category ");
    addBox(Choice::style, "Style ");
    rows->addWidget(new VXUploadTextRow(fields, VXUploadText::name, trKey(" Name"), trKey("Please type in clone file name"), true));
    addBox(Choice::instrument, "Instrument ");
    rows->addWidget(new VXUploadTextRow(fields, VXUploadText::description, trKey("Description  "),
                                        trKey("Please enter a clone file description"), true));
    rows->addWidget(new VXUploadTagsRow(fields));
    rows->addWidget(new VXUploadCoverRow(_controller->cover()));
    rows->addWidget(new VXUploadLinkRows(fields, VXLinkList::audio));
    rows->addWidget(new VXUploadLinkRows(fields, VXLinkList::video));
    {
        const QStringList items{trKey("Public"), trKey("Privacy")};
        DropdownSearchConfig<QString> c = boxConfig(items, items.value(fields.privacy()), 80);
        QPointer<VXUploadFields> f(&fields);
        c.onChanged = [f, items](const std::optional<QString>& item) {
            if (f && item)
                f->setPrivacy(int(items.indexOf(*item)));
        };
        rows->addWidget(VXUploadUi::row(VXUploadUi::labelColumn(trKey("Privacy Setting"), true),
                                        fixedHeight(new DropdownSearch<QString>(c), 36)));
    }
    rows->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    VXScaled::addSpacing(column, 12);
    _upload = VXUploadUi::accentButton(trKey("Upload Your Dodod Evuda"), 260, 40);
    _upload->setObjectName(QStringLiteral("uploadButton"));
    column->addWidget(_upload, 0, Qt::AlignHCenter);
    _overlay = new VXUploadOverlay(this);
    _overlay->hide();

    connect(_close, &QAbstractButton::clicked, this, &VXToneUploadPage::closeSelf);
    connect(_upload, &QAbstractButton::clicked, this, [this] {
        if (QWidget* focused = focusWidget())
            focused->clearFocus();
        _controller->upload();
    });
    connect(_controller, &VXToneUploadController::closeRequested, this, &VXToneUploadPage::closeSelf);
    connect(_controller, &VXToneUploadController::catalogueChanged, this, &VXToneUploadPage::refreshCatalogue);
    connect(_controller, &VXToneUploadController::choiceChanged, this, &VXToneUploadPage::refreshCatalogue);
    connect(_controller, &VXToneUploadController::overlayChanged, this, [this](bool shown) {
        _overlay->setGeometry(rect());
        _overlay->setVisible(shown);
        if (shown) {
            _overlay->raise();
            _overlay->setFocus();
        }
    });
    connect(_controller, &VXToneUploadController::progressValueChanged, _overlay, &VXUploadOverlay::setProgress);
    connect(_controller, &VXToneUploadController::progressTextChanged, _overlay, &VXUploadOverlay::setText);
    refreshCatalogue();
}

VXToneUploadPage::~VXToneUploadPage() = default;

void VXToneUploadPage::refreshCatalogue()
{
    for (Choice choice : {Choice::category, Choice::style, Choice::instrument}) {
        const QList<VXToneUploadController::Item> items = _controller->items(choice);
        QStringList labels;
        std::optional<QString> selected;
        for (const auto& item : items) {
            labels << item.label;
            if (item.id == _controller->chosenId(choice))
                selected = item.label;
        }
        DropdownSearchConfig<QString> c = boxConfig(labels, selected, 160);
        if (items.isEmpty())
            c.items = std::nullopt; // nothing to choose from: "No data found"
        c.onChanged = [ctl = QPointer<VXToneUploadController>(_controller), choice, items, labels](const std::optional<QString>& label) {
            if (!ctl)
                return;
            const int at = label ? int(labels.indexOf(*label)) : -1;
            ctl->choose(choice, at >= 0 ? items.at(at).id : 0);
        };
        static_cast<DropdownSearch<QString>*>(_boxes[int(choice)])->refresh(c);
    }
}

VXOverlayRef VXToneUploadPage::open(QWidget* context, const VXToneUploadServices& services, QList<int> slots)
{
    VXOverlayHost* host = VXOverlayHost::forWidget(context);
    if (!host || slots.isEmpty())
        return VXOverlayHandle::makeClosed();
    auto* page = new VXToneUploadPage(services, std::move(slots));
    VXLayerOptions options;
    options.barrierColor = QColor(0, 0, 0, qRound(255 * 0.54));
    options.barrierDismissible = false;
    options.escapeCloses = false;
    VXOverlayRef handle = host->open(page, options);
    page->_handle = handle;
    page->_controller->start();
    return handle;
}

void VXToneUploadPage::closeSelf()
{
    if (auto h = _handle.lock())
        h->close(VXCloseReason::Code);
}

void VXToneUploadPage::resizeEvent(QResizeEvent*) { _overlay->setGeometry(rect()); }

void VXToneUploadPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(VXUploadUi::kPanelBorder, std::max(1.0, VXSize::sr(1))));
    p.setBrush(VXUploadUi::kPanel);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), VXSize::sr(10), VXSize::sr(10));
}

void VXToneUploadPage::mousePressEvent(QMouseEvent* e) { e->accept(); }
