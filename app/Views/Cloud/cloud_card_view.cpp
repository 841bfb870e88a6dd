#include "Views/Cloud/cloud_card_view.h"

#include "Views/Cloud/cloud_artwork.h"
#include "Views/Cloud/cloud_card_texts.h"
#include "Views/Cloud/cloud_list_controller.h"
#include "Widgets/vx_spinner.h"
#include "provider/filter_control.h"
#include "res/VXArtwork.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "res/http_request.h"
#include "utils/vx_picture_fetch.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kTitle(0xFFFAFAFAu);
const QColor kGrey(0xFF8C8D91u);
const QColor kRule(0xFF2E2F33u);
const QColor kButton(0xFF2C2D31u);
const QColor kButtonText(0xFFE6E6E6u);

// The card's columns, as fractions of its width.
constexpr double kTitleFrom = 0.02, kTitleTo = 0.31;
constexpr double kDescFrom = 0.33, kDescTo = 0.58;
constexpr double kActionFrom = 0.61, kActionTo = 0.985;

bool languageIsZh() { return HttpRequestUtil::languageFlag() == QLatin1String("zh"); }

} // namespace

CloudCardView::CloudCardView(CloudListController& list, const FilterControl& filters, VXPictureFetcher& pictures,
                             int row, QWidget* parent)
    : QWidget(parent), _list(list), _filters(filters), _pictures(pictures), _row(row)
{
    vxEnsureCloudArtwork();
    setObjectName(QStringLiteral("cloudCard"));
    setMinimumHeight(VXSize::h(kHeight));
    setMaximumHeight(VXSize::h(kHeight));
    setCursor(Qt::PointingHandCursor);
    connect(&_list, &CloudListController::entryChanged, this, [this](int changed) {
        if (changed == _row)
            update();
    });
    connect(&_list, &CloudListController::downloadingChanged, this, &CloudCardView::refreshDownloading);
    connect(&_pictures, &VXPictureFetcher::arrived, this, [this](const QString& address) {
        if (!address.isEmpty() && (address == avatarAddress() || address == iconAddress()))
            update();
    });
    refreshDownloading();
}

QString CloudCardView::avatarAddress() const
{
    if (_row < 0 || _row >= _list.entries().size())
        return {};
    return CloudCardTexts::avatarAddress(_list.entries().at(_row));
}

QString CloudCardView::iconAddress() const
{
    if (_row < 0 || _row >= _list.entries().size())
        return {};
    return CloudCardTexts::categoryIconAddress(_list.entries().at(_row));
}

QSize CloudCardView::sizeHint() const { return QSize(VXSize::w(1000), VXSize::h(kHeight)); }

bool CloudCardView::isDownloadShown() const { return !_spinner || !_spinner->isVisible(); }

QRectF CloudCardView::spotRect(Spot spot) const
{
    const double w = width();
    const double x2 = w * kActionFrom;
    const double right = w * kActionTo;
    switch (spot) {
    case Spot::download:
        return QRectF(right - VXSize::sw(92), VXSize::sh(17), VXSize::sw(92), VXSize::sh(30));
    case Spot::remove:
        if (_list.mode() != CloudDataListType::CloudDataType_List_Upload)
            return {};
        return QRectF(right - VXSize::sw(92 + 10 + 66), VXSize::sh(17), VXSize::sw(66), VXSize::sh(30));
    case Spot::share:
    case Spot::like: {
        const double cell = (right - x2) / 4;
        const int index = spot == Spot::share ? 0 : 1;
        return QRectF(x2 + cell * index, VXSize::sh(66), cell, VXSize::sh(36));
    }
    case Spot::avatar: {
        if (_list.mode() == CloudDataListType::CloudDataType_List_Upload)
            return {};
        const double side = VXSize::sr(44);
        return QRectF(x2, VXSize::sh(32) - side / 2, side, side);
    }
    case Spot::card: return QRectF(rect());
    case Spot::none: break;
    }
    return {};
}

CloudCardView::Spot CloudCardView::spotAt(const QPointF& point) const
{
    for (Spot s : {Spot::download, Spot::remove, Spot::share, Spot::like})
        if (spotRect(s).contains(point))
            return s;
    return Spot::card;
}

void CloudCardView::refreshDownloading()
{
    if (_row < 0 || _row >= _list.entries().size())
        return;
    const CloudEntry& entry = _list.entries().at(_row);
    const bool busy = _list.isDownloading(CloudCardTexts::idOf(entry), CloudCardTexts::isTone(entry));
    if (busy && !_spinner) {
        _spinner = new VXSpinner(VXColors::appMain(), VXSize::r(26), 1200, this);
        _spinner->setObjectName(QStringLiteral("cardDownloadSpinner"));
    }
    if (_spinner) {
        const QRectF at = spotRect(Spot::download);
        const int side = VXSize::r(26);
        _spinner->setGeometry(int(at.center().x() - side / 2.0), int(at.center().y() - side / 2.0), side, side);
        _spinner->setVisible(busy);
    }
    update();
}

void CloudCardView::resizeEvent(QResizeEvent*) { refreshDownloading(); }

void CloudCardView::mousePressEvent(QMouseEvent* e)
{
    _pressed = e->button() == Qt::LeftButton ? spotAt(e->position()) : Spot::none;
    e->accept();
}

void CloudCardView::mouseReleaseEvent(QMouseEvent* e)
{
    const Spot pressed = _pressed;
    _pressed = Spot::none;
    e->accept();
    if (pressed == Spot::none || spotAt(e->position()) != pressed)
        return;
    switch (pressed) {
    case Spot::card: _list.open(_row); break;
    case Spot::share: _list.copyLink(_row); break;
    case Spot::like: _list.like(_row); break;
    case Spot::download:
        if (isDownloadShown())
            _list.download(_row);
        break;
    case Spot::remove: _list.askDelete(_row); break;
    case Spot::avatar:
    case Spot::none: break;
    }
}

void CloudCardView::paintChip(QPainter& p, QRectF& at, const QString& text, const QColor& fill, const QColor& ink,
                              double right, const QImage& icon)
{
    if (at.left() >= right)
        return;
    const QFont font = VXFonts::font(12);
    const double textWidth = QFontMetricsF(font).horizontalAdvance(text);
    const double iconSide = icon.isNull() ? 0 : at.height() * 0.6;
    const double iconRoom = icon.isNull() ? 0 : iconSide + VXSize::sw(4);
    const double width = std::min(textWidth + iconRoom + VXSize::sw(16), right - at.left());
    const QRectF chip(at.left(), at.top(), width, at.height());
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(chip, chip.height() / 2, chip.height() / 2);
    if (!icon.isNull()) {
        const QRectF iconAt(chip.left() + VXSize::sw(8), chip.center().y() - iconSide / 2, iconSide, iconSide);
        p.drawImage(iconAt, icon);
    }
    p.setFont(font);
    p.setPen(ink);
    p.drawText(chip.adjusted(VXSize::sw(8) + iconRoom, 0, -VXSize::sw(8), 0), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(font).elidedText(text, Qt::ElideRight, chip.width() - VXSize::sw(16) - iconRoom));
    at.moveLeft(chip.right() + VXSize::sw(6));
}

void CloudCardView::paintEvent(QPaintEvent*)
{
    if (_row < 0 || _row >= _list.entries().size())
        return;
    const CloudEntry& entry = _list.entries().at(_row);
    const bool tone = CloudCardTexts::isTone(entry);
    _paintedIcon = false;
    const QColor accent = VXColors::appMain();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height();

    auto textLine = [&](const QRectF& r, const QString& text, const QFont& font, const QColor& colour, int lines = 1) {
        p.setFont(font);
        p.setPen(colour);
        if (lines == 1) {
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, QFontMetricsF(font).elidedText(text, Qt::ElideRight, r.width()));
            return;
        }
        const VXTextFit fit = vxFitText(text, font, r.width(), lines, int(font.pixelSize()));
        vxDrawFittedText(p, r, fit, Qt::AlignLeft | Qt::AlignTop, colour);
    };

    // Title column.
    const double x0 = w * kTitleFrom;
    const double titleWidth = w * (kTitleTo - kTitleFrom);
    textLine(QRectF(x0, VXSize::sh(12), titleWidth, VXSize::sh(24)), CloudCardTexts::nameOf(entry),
             VXFonts::font(16, 700), kTitle);
    if (const auto* patch = std::get_if<VXModelCloudPreset>(&entry)) {
        textLine(QRectF(x0, VXSize::sh(40), titleWidth, VXSize::sh(22)),
                 CloudCardTexts::credits(patch->song, patch->band, patch->musicians), VXFonts::font(13), kGrey);
    } else {
        const auto& t = std::get<ToneListElement>(entry);
        QRectF at(x0, VXSize::sh(38), 0, VXSize::sh(30));
        const auto chipText = [](const std::optional<QString>& zh, const std::optional<QString>& en) {
            return zh.value_or(QString()) + QStringLiteral("  (") + en.value_or(QString()) + QLatin1Char(')');
        };
        const double right = x0 + titleWidth;
        const QString iconAt = CloudCardTexts::categoryIconAddress(entry);
        const QImage icon = iconAt.isEmpty() ? QImage() : _pictures.picture(iconAt, VXPictureFetcher::Kind::vector);
        _paintedIcon = !icon.isNull();
        paintChip(p, at, chipText(t.category_zh_name, t.category_en_name),
                  CloudCardTexts::rgbaColour(t.category_light_bg_color.value_or(QString())).value_or(Qt::transparent),
                  CloudCardTexts::fontColour(t.category_font_color.value_or(QString())).value_or(kGrey), right, icon);
        paintChip(p, at, chipText(t.style_zh_name, t.style_en_name),
                  CloudCardTexts::rgbaColour(t.style_light_bg_color.value_or(QString())).value_or(Qt::transparent),
                  CloudCardTexts::fontColour(t.style_font_color.value_or(QString())).value_or(kGrey), right);
    }
    {
        const QFont productFont = VXFonts::font(13);
        const QFont filesFont = VXFonts::font(12);
        const QString files = CloudCardTexts::filesText(entry);
        const double filesWidth = QFontMetricsF(filesFont).horizontalAdvance(files) + VXSize::sw(4);
        const QRectF row(x0, VXSize::sh(74), titleWidth, VXSize::sh(22));
        const double productWidth = std::max(0.0, row.width() - filesWidth - VXSize::sw(12));
        const QString product = CloudCardTexts::productLine(entry);
        const double shown = std::min(productWidth, QFontMetricsF(productFont).horizontalAdvance(product) + 1);
        textLine(QRectF(row.left(), row.top(), shown, row.height()), product, productFont, accent);
        textLine(QRectF(row.left() + shown + VXSize::sw(12), row.top(), filesWidth, row.height()), files, filesFont, kGrey);
    }

    // Description column: the text and the chips.
    const double x1 = w * kDescFrom;
    const double descWidth = w * (kDescTo - kDescFrom);
    QString desc;
    int64_t instrument = -1;
    if (const auto* patch = std::get_if<VXModelCloudPreset>(&entry)) {
        desc = patch->desc;
        bool ok = false;
        const qlonglong id = patch->musical_instruments_id.toLongLong(&ok);
        instrument = ok ? id : -1;
    } else {
        const auto& t = std::get<ToneListElement>(entry);
        desc = t.desc.value_or(QString());
        instrument = t.musical_instruments_id;
    }
    textLine(QRectF(x1, VXSize::sh(12), descWidth, VXSize::sh(40)), desc, VXFonts::font(13), kGrey, 2);
    QRectF chips(x1, VXSize::sh(64), 0, VXSize::sh(30));
    if (instrument >= 0)
        paintChip(p, chips, _filters.getInstrumentName(instrument), QColor::fromRgba(FilterControl::getInstrumentBgColor(instrument)),
                  QColor::fromRgba(FilterControl::getInstrumentTextColor(instrument)), x1 + descWidth);
    if (const auto* patch = std::get_if<VXModelCloudPreset>(&entry)) {
        const bool zh = languageIsZh();
        for (const auto& style : patch->styles_id)
            if (style)
                paintChip(p, chips, zh ? style->zh_name : style->en_name, QColor(0xFF2A2B30u), kButtonText,
                          x1 + descWidth);
    }

    // Action column: avatar, author and date, Delete, Download; then the counters.
    const double x2 = w * kActionFrom;
    const double right = w * kActionTo;
    const bool own = _list.mode() == CloudDataListType::CloudDataType_List_Upload;
    double x = x2;
    _paintedAvatar = false;
    if (!own) {
        const QRectF circle = spotRect(Spot::avatar);
        const double side = circle.width();
        const QString avatarAt = CloudCardTexts::avatarAddress(entry);
        const QImage avatar = avatarAt.isEmpty() ? QImage() : _pictures.picture(avatarAt, VXPictureFetcher::Kind::raster);
        if (!avatar.isNull()) {
            p.save();
            QPainterPath clip;
            clip.addEllipse(circle);
            p.setClipPath(clip);
            p.drawImage(circle, avatar);
            p.restore();
            _paintedAvatar = true;
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(accent);
            p.drawEllipse(circle);
            p.setPen(QColor(0xFF1A1A1Au));
            p.setFont(VXFonts::font(18, 700));
            p.drawText(circle, Qt::AlignCenter, CloudCardTexts::initialOf(entry));
        }
        x += side + VXSize::sw(10);
    }
    const QRectF remove = spotRect(Spot::remove);
    const double textRight = (own ? remove.left() : spotRect(Spot::download).left()) - VXSize::sw(8);
    QString created;
    if (const auto* patch = std::get_if<VXModelCloudPreset>(&entry))
        created = patch->created_at;
    else
        created = std::get<ToneListElement>(entry).created_at.value_or(QString());
    if (!own) {
        textLine(QRectF(x, VXSize::sh(10), textRight - x, VXSize::sh(22)), CloudCardTexts::authorOf(entry),
                 VXFonts::font(14, 600), kTitle);
        textLine(QRectF(x, VXSize::sh(32), textRight - x, VXSize::sh(20)), created, VXFonts::font(12), kGrey);
    } else {
        textLine(QRectF(x, VXSize::sh(20), textRight - x, VXSize::sh(22)), created, VXFonts::font(12), kGrey);
        p.setPen(QPen(kGrey, std::max(1.0, VXSize::sr(1))));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(remove, VXSize::sr(4), VXSize::sr(4));
        p.setFont(VXFonts::font(13));
        p.setPen(kButtonText);
        p.drawText(remove, Qt::AlignCenter, vxTr(QStringLiteral("Delete")));
    }
    if (isDownloadShown()) {
        const QRectF button = spotRect(Spot::download);
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawRoundedRect(button, VXSize::sr(4), VXSize::sr(4));
        p.setFont(VXFonts::font(13, 600));
        p.setPen(QColor(0xFF1A1A1Au));
        p.drawText(button, Qt::AlignCenter,
                   QFontMetricsF(p.font()).elidedText(vxTr(QStringLiteral(" Download ")), Qt::ElideRight, button.width()));
    }
    p.setPen(QPen(kRule, 1));
    p.drawLine(QPointF(x2, VXSize::sh(60)), QPointF(right, VXSize::sh(60)));

    const int64_t share = tone ? std::get<ToneListElement>(entry).share_num.value_or(0)
                               : std::get<VXModelCloudPreset>(entry).share_num;
    const int64_t comments = tone ? std::get<ToneListElement>(entry).comments_num.value_or(0)
                                  : std::get<VXModelCloudPreset>(entry).comments_num;
    const struct {
        QString icon;
        int64_t number;
    } cells[] = {
        {VXCloudArtwork::kShare, share},
        {CloudCardTexts::isLiked(entry) ? VXCloudArtwork::kLiked : VXCloudArtwork::kLike, CloudCardTexts::likes(entry)},
        {VXCloudArtwork::kComment, comments},
        {VXCloudArtwork::kDownloadsCount, CloudCardTexts::downloads(entry)},
    };
    const double cell = (right - x2) / 4;
    const double icon = VXSize::sr(18);
    for (int i = 0; i < 4; ++i) {
        const QRectF r(x2 + cell * i, VXSize::sh(66), cell, VXSize::sh(36));
        const bool liked = i == 1 && CloudCardTexts::isLiked(entry);
        VXArtwork::paint(p, QRectF(r.left(), r.center().y() - icon / 2, icon, icon), cells[i].icon,
                         liked ? accent : QColor(0xFFB0B1B5u));
        p.setFont(VXFonts::font(13));
        p.setPen(kGrey);
        p.drawText(QRectF(r.left() + icon + VXSize::sw(6), r.top(), r.width() - icon - VXSize::sw(6), r.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, QString::number(cells[i].number));
    }

    p.setPen(QPen(kRule, 1));
    p.drawLine(QPointF(0, h - 0.5), QPointF(w, h - 0.5));
}
