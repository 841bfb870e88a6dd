#include "Views/Manage/patch_manage.h"

#include "Views/Global/widgets/global_widges.h"
#include "Widgets/searchBar/search_bar.h"
#include "res/VXArtwork.h"
#include "res/font.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QColor kBorder(0xFF333333u);
const QColor kText(0xFFCCCCCCu);

// A panel with a thin border.
class BorderedPanel : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(kBorder, 1));
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

class Line : public QWidget {
public:
    Line() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kBorder); }
};

// An icon button that does nothing.
class IconButton : public QWidget {
public:
    explicit IconButton(QString picture) : _picture(std::move(picture))
    {
        setFixedSize(qRound(VXSize::sw(40)), qRound(VXSize::sh(40)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const double s = std::min(width(), height()) * 0.6;
        VXArtwork::paint(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), _picture, kText);
    }

private:
    QString _picture;
};

VXText* text(const QString& content, double px, double width, QColor colour = kText)
{
    auto* t = new VXText(content);
    t->setFontSize(VXSize::sp(px));
    t->setColor(colour);
    if (width > 0)
        t->setFixedWidth(qRound(width));
    return t;
}

} // namespace

PatchManage::PatchManage(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(qRound(VXSize::sh(10)));
    const int width = qRound(VXSize::screenWidth(0.95));

    auto* upper = new BorderedPanel;
    upper->setFixedWidth(width);
    auto* inner = new QVBoxLayout(upper);
    inner->addWidget(_controls = getControllerWidget());
    inner->addWidget(new Line);
    auto* header = new QHBoxLayout;
    header->addWidget(text(QStringLiteral("NO."), VXFonts::font_25, width * 0.10));
    header->addWidget(text(QStringLiteral("Name"), VXFonts::font_25, width * 0.15));
    VXDownboxConfig box;
    box.title = QStringLiteral("123");
    box.fieldWidth = VXSize::sw(150);
    box.texts = {QStringLiteral("123"), QStringLiteral("123")};
    box.selectedIndex = 0;
    box.onChanged = [](int) {};
    header->addWidget(new VXDownboxRow(box));
    header->addWidget(text(QStringLiteral("Note"), VXFonts::font_25, 0));
    inner->addLayout(header);
    inner->addWidget(new Line);
    inner->addWidget(_list = getListView());
    column->addWidget(upper, 0, Qt::AlignHCenter);

    _lower = new BorderedPanel;
    _lower->setFixedSize(width, qRound(VXSize::screenHeight(0.20)));
    column->addWidget(_lower, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

QWidget* PatchManage::getControllerWidget()
{
    const double width = VXSize::screenWidth(0.95);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->addWidget(text(QStringLiteral("Device"), VXFonts::font_30, width * 0.20));
    auto* search = new SearchBarWidget([](const QString&) {}, [] {});
    search->setFixedSize(qRound(width * 0.45), qRound(VXSize::sh(50)));
    layout->addWidget(search);
    for (const char* picture : {"assets/image/pop_icon_import.png", "assets/image/pop_icon_export.png",
                                "assets/image/pop_icon_delete.png"})
        layout->addWidget(new IconButton(QString::fromLatin1(picture)));
    layout->addStretch(1);
    return row;
}

QWidget* PatchManage::getListView()
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedHeight(qRound(VXSize::screenHeight(0.40)));
    auto* body = new QWidget;
    auto* rows = new QVBoxLayout(body);
    for (int i = 0; i < kRowCount; ++i)
        rows->addWidget(getListCell());
    scroll->setWidget(body);
    scroll->setWidgetResizable(true);
    return scroll;
}

QWidget* PatchManage::getListCell()
{
    const double width = VXSize::screenWidth(0.95);
    auto* cell = new QWidget;
    auto* row = new QHBoxLayout(cell);
    row->addWidget(text(QStringLiteral("P01-1"), VXFonts::font_14, width * 0.10));
    row->addWidget(text(QStringLiteral("name"), VXFonts::font_14, width * 0.20));
    row->addWidget(text(QStringLiteral("category"), VXFonts::font_14, width * 0.15));
    row->addWidget(text(QStringLiteral("note"), VXFonts::font_14, width * 0.10, QColor(0xFF666666u)));
    row->addStretch(1);
    return cell;
}
