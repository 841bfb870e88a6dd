/*
 * Runs the settings menu and swaps the page beside it. A tap on a cell calls select(), which
 * stores the row and emits selectedChanged; the view then refreshes the cells and replaces the
 * page. Changed update flags refresh the cells alone, while a changed font size or accent colour
 * lays out and repaints what is there. The selection lives in the controller, and the view reads
 * it back through menu() and selected() instead of keeping a copy.
 */
#include "Views/Global/global_settings_screen.h"

#include "Widgets/settings_rows/listViewCell.h"
#include "model/GlobalDataStruct.h"
#include "model/GlobalSoftwareSettings.h"
#include "res/VXLocalizations.h"
#include "vx_components_package/vx_scaled.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

struct RowSpec {
    const char* title;
    const char* icon;
};

// The position in this table is the row number of the Row enum, so both must be reordered
// together. The titles are the keys handed to vxTr.
constexpr RowSpec kRows[GlobalSettingsController::rowCount] = {
    {"Input/Output", "assets/image/global/global_settings_icon_in&out.png"},
    {"USB Audio", "assets/image/global/global_settings_icon_audio.png"},
    {"Controls", "assets/image/global/global_settings_icon_control.png"},
    {"MIDI Settings", "assets/image/global/global_settings_icon_midi.png"},
    {"Global EQ", "assets/image/global/global_settings_icon_global_eq.png"},
    {"Device Display", "assets/image/global/global_settings_icon_display.png"},
    {"Factory Reset", "assets/image/global/global_settings_icon_reset.png"},
    {"Help", "assets/image/global/global_settings_icon_help.png"},
    {"Software Settings", "assets/image/global/global_settings_icon_software_setting.png"},
    {"Firmware Settings", "assets/image/global/global_settings_icon_firmware_update.png"},
};

// A box with the thin frame the screen's two columns stand in.
class FramedBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(QColor(0x33, 0x33, 0x33), 1));
        // A pen one pixel wide is centred on its path, so the half-pixel inset keeps the frame
        // inside the widget: at a width of 100 the path runs from 0.5 to 99.5.
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

} // namespace

GlobalSettingsController::GlobalSettingsController(GlobalDataStruct& record, GlobalSoftwareSettings& preferences,
                                                   QObject* parent)
    : QObject(parent), _record(record)
{
    // The titles keep the language the screen was made in.
    for (const RowSpec& r : kRows)
        _titles << vxTr(QString::fromUtf8(r.title));
    connect(&_record, &GlobalDataStruct::updateFlagsChanged, this, &GlobalSettingsController::dotsChanged);
    connect(&preferences, &GlobalSoftwareSettings::fontSizeChanged, this, &GlobalSettingsController::lookChanged);
    connect(&preferences, &GlobalSoftwareSettings::accentColourChanged, this, &GlobalSettingsController::lookChanged);
}

void GlobalSettingsController::select(int row)
{
    // Row 0 is selected from the start, so select(0) on a new controller emits nothing; the view
    // makes its first page itself.
    if (row < 0 || row >= rowCount || row == _selected)
        return;
    // Stored before the signal, because the slots read selected() while it is being emitted.
    _selected = row;
    Q_EMIT selectedChanged(row);
}

QList<GlobalSettingsController::MenuRow> GlobalSettingsController::menu() const
{
    QList<MenuRow> out;
    for (int i = 0; i < rowCount; ++i) {
        // Built anew on each call, so the dots show the record's flags at that moment. Just the
        // two update rows can carry one.
        MenuRow r{_titles[i], QString::fromUtf8(kRows[i].icon), false};
        if (i == softwareSettings)
            r.dot = _record.hasNewSoftware();
        if (i == firmwareSettings)
            r.dot = _record.hasNewFirmware();
        out << r;
    }
    return out;
}

GlobalControllerWidget::GlobalControllerWidget(GlobalSettingsController& controller, PageMaker pages, QWidget* parent)
    : QWidget(parent), _controller(controller), _pages(std::move(pages))
{
    auto* row = new QHBoxLayout(this);
    VXScaled::margins(row, 20, 20, 20, 20);
    VXScaled::spacing(row, 20);
    auto* menuBox = new FramedBox;
    VXScaled::fixedWidth(menuBox, 230);
    auto* menu = new QVBoxLayout(menuBox);
    VXScaled::margins(menu, 10, 16, 10, 16);
    menu->setSpacing(0);
    const auto rows = _controller.menu();
    for (int i = 0; i < rows.size(); ++i) {
        // The cell width of 210 is the box's 230 less the margins of 10 on either side;
        // refreshMenu() passes the same number and must follow a change here.
        auto* cell = new ListViewCell({210, rows[i].icon, i == _controller.selected(), rows[i].title,
                                       [this, i] { _controller.select(i); }, rows[i].dot});
        _cells << cell;
        menu->addWidget(cell);
        VXScaled::addSpacing(menu, 16);
    }
    menu->addStretch(1);
    row->addWidget(menuBox);
    _pageArea = new FramedBox;
    auto* area = new QVBoxLayout(_pageArea);
    // The margin of 1 keeps the page off the frame that the box paints along its edge.
    area->setContentsMargins(1, 1, 1, 1);
    row->addWidget(_pageArea, 1);

    connect(&_controller, &GlobalSettingsController::selectedChanged, this, [this](int r) {
        refreshMenu();
        showPage(r);
    });
    connect(&_controller, &GlobalSettingsController::dotsChanged, this, &GlobalControllerWidget::refreshMenu);
    connect(&_controller, &GlobalSettingsController::lookChanged, this, &GlobalControllerWidget::relook);
    showPage(_controller.selected());
}

void GlobalControllerWidget::refreshMenu()
{
    // The cells are updated in place and not made again, because this also runs inside the tap of
    // one of them.
    const auto rows = _controller.menu();
    for (int i = 0; i < rows.size() && i < _cells.size(); ++i)
        _cells[i]->refresh({210, rows[i].icon, i == _controller.selected(), rows[i].title,
                            [this, i] { _controller.select(i); }, rows[i].dot});
}

void GlobalControllerWidget::showPage(int row)
{
    if (_page) {
        // The old page may hold the control that asked for the change: it goes on the next turn.
        _pageArea->layout()->removeWidget(_page);
        _page->hide();
        _page->deleteLater();
    }
    // A missing page maker or a null page gives an empty widget, so the area is filled either way;
    // that placeholder counts in _pagesMade too.
    QWidget* page = _pages ? _pages(row, _pageArea) : nullptr;
    if (!page)
        page = new QWidget(_pageArea);
    ++_pagesMade;
    page->setObjectName(QStringLiteral("globalPage%1").arg(row));
    _page = page;
    _pageArea->layout()->addWidget(page);
    page->show();
}

void GlobalControllerWidget::relook()
{
    // Fonts and the accent colour are read when drawing and measuring: the screen lays itself out
    // and paints again, and the page keeps its state.
    refreshMenu();
    // Layouts keep size hints until a widget reports a change, so all descendants report one,
    // those inside the current page included.
    for (QWidget* w : findChildren<QWidget*>())
        w->updateGeometry();
    VXScaled::rescale();
    update();
}
