/*
 * Builds the drum dialog's widgets once in the constructor and afterwards only updates them.
 * Clicks and slider moves go to DrumController, which passes them to the drum machine; changes
 * come back through its changed() signal, and refresh() copies the shown values into the sliders,
 * rows and buttons. The slider callbacks first ask accepts(), because a slider can still report
 * after the dialog has closed. A pattern change also starts a delayed, animated scroll of the
 * list.
 */
#include "Views/AppBar/drum_dialog.h"

#include "Views/AppBar/drum_controller.h"
#include "model/VXDrumMachine.h"
#include "Widgets/settings_rows/global_widges.h"
#include "Widgets/settings_rows/listViewCell.h"
#include "Widgets/common/vx_entry_field.h"
#include "Widgets/eq/eq_slider_widget.h"
#include "Widgets/popupMenu/popup_menu.h"
#include "res/VXArtwork.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_divider.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

// Shared by the alert box and the sliders, so the sliders blend into the dialog.
const QColor kBackground(0xFF1D1E1Fu);
const QColor kRule(0xFF333333u);

// A picture that acts on a click, tinted by a colour the owner decides.
class PictureButton : public QWidget {
public:
    // Picture and tint are functions asked again at each paint, so update() is enough to show a
    // new state; the button keeps no copy of it.
    PictureButton(QSize size, std::function<QString()> picture, std::function<QColor()> tint, std::function<void()> onTap)
        : _picture(std::move(picture)), _tint(std::move(tint)), _onTap(std::move(onTap))
    {
        VXScaled::fixedSize(this, size.width(), size.height());
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        VXArtwork::paint(p, QRectF(rect()), _picture(), _tint());
    }
    void mousePressEvent(QMouseEvent* e) override { _pressed = e->button() == Qt::LeftButton; }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The flag is cleared before the callback runs. A press dragged off the button and
        // released outside does nothing, and pressing another button meanwhile cancels the click.
        const bool pressed = _pressed;
        _pressed = false;
        if (pressed && rect().contains(e->position().toPoint()) && _onTap)
            _onTap();
    }

private:
    std::function<QString()> _picture;
    std::function<QColor()> _tint;
    std::function<void()> _onTap;
    bool _pressed = false;
};

// Returned without a parent; the layout it is added to hands it to the dialog, which then owns it.
// The same holds for rule().
VXText* label(const QString& text, double px, int weight = 400)
{
    auto* t = new VXText(text);
    t->setFontSize(px, weight);
    t->setColor(Qt::white);
    return t;
}

QWidget* rule(int w, int h)
{
    auto* r = new VxDivider(kRule);
    VXScaled::fixedSize(r, w, h);
    return r;
}

// The kit's stacked slider: the bar above, the title and the typed value below, whole numbers.
EQSliderWidgetConfig sliderConfig(const QString& title, int min, int max, double value, std::function<void(double)> onChanged)
{
    return GlobalWidgets::sliderWidgetConfig(EQSliderAlignment::UpAndDown, DrumDialog::kSliderWidth,
                                             DrumDialog::kSliderHeight, min, max, 1, value, 0,
                                             QStringLiteral("ValToStr_000000"), VXColors::appMain(), true,
                                             std::move(onChanged), kBackground, 10, 0, VXFonts::font_14, title);
}

ListViewCellConfig rowConfig(const QString& text, bool selected, std::function<void()> onTap)
{
    ListViewCellConfig c;
    c.width = 110;
    c.text = text;
    c.selected = selected;
    c.onTap = std::move(onTap);
    return c;
}

} // namespace

// Static because the base class constructor needs it before the dialog exists; show() passes the
// same style to the overlay.
VXAlertStyle DrumDialog::style()
{
    VXAlertStyle s;
    s.background = kBackground;
    s.radius = 5;
    s.isCloseButton = true;
    s.isOverlayTapDismiss = true;
    s.animationMs = 400;
    return s;
}

DrumDialog::DrumDialog(VXDrumMachine& drum, const QStringList& names, std::function<void(bool)> onPlayChanged)
    : VXAlertBox(style()), _drum(new DrumController(drum, this)), _onPlayChanged(std::move(onPlayChanged))
{
    // Must run before the sliders are built, since their configs take the shown values as starting
    // points. The changed() it emits reaches nobody yet: refresh() is connected further down, once
    // the widgets it uses exist.
    _drum->openDialog();
    auto* c = column();
    c->addWidget(label(vxTr(QStringLiteral("Drum")), VXFonts::font_16, 700));
    VXScaled::addSpacing(c, 10);
    c->addWidget(rule(VXAlertBox::kContentWidth, 1));
    VXScaled::addSpacing(c, 10);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* left = new QWidget;
    VXScaled::fixedSize(left, 200, 230);
    auto* lc = new QVBoxLayout(left);
    VXScaled::margins(lc, 0, 0, 16, 0);
    lc->setSpacing(0);
    _play = new PictureButton(
        QSize(50, 50),
        [this] {
            return _drum->shownPlay() == 1 ? QStringLiteral("assets/image/Nav/nav_btn_drum_pause.png")
                                          : QStringLiteral("assets/image/Nav/nav_btn_drum_play.png");
        },
        [] { return VXColors::appMain(); },
        [this] {
            // The callback gets true for pausing as well as for starting.
            _drum->togglePlay();
            if (_onPlayChanged)
                _onPlayChanged(true);
        });
    lc->addWidget(_play);
    VXScaled::addSpacing(lc, 5);
    // Kept as a member because refresh() changes only its value and hands the whole config to the
    // slider again.
    _bpmConfig = sliderConfig(vxTr(QStringLiteral("BPM")), VXDrumMachine::kMinBpm, VXDrumMachine::kMaxBpm,
                              double(_drum->shownBpm()), [this](double v) {
                                  // _bpm is read when the report arrives. Should one come while
                                  // the slider is still being constructed, _bpm is null and
                                  // accepts() goes by isOpen() alone.
                                  if (accepts(_bpm))
                                      _drum->setBpm(v);
                              });
    _bpm = new EQSliderWidget(_bpmConfig);
    lc->addWidget(_bpm);
    VXScaled::addSpacing(lc, 30);
    _volumeConfig = sliderConfig(vxTr(QStringLiteral("Volume")), 0, 100, double(_drum->shownVolume()),
                                 [this](double v) {
                                     if (accepts(_volume))
                                         _drum->setVolume(v);
                                 });
    _volume = new EQSliderWidget(_volumeConfig);
    lc->addWidget(_volume);
    VXScaled::addSpacing(lc, 5);
    auto* syncRow = new QHBoxLayout;
    syncRow->setContentsMargins(0, 0, 0, 0);
    syncRow->setSpacing(0);
    VXScaled::addSpacing(syncRow, 30);
    syncRow->addWidget(label(vxTr(QStringLiteral("Drum Sync")), VXFonts::font_14));
    VXScaled::addSpacing(syncRow, 50);
    // The picture stays the same in both states; only the tint tells on (accent) from off (white).
    _sync = new PictureButton(
        QSize(30, 16), [] { return QStringLiteral("assets/image/global/global_settings_btn_global_eq_switch.png"); },
        [this] { return _drum->shownSync() == 1 ? VXColors::appMain() : QColor(Qt::white); },
        [this] { _drum->toggleSync(); });
    syncRow->addWidget(_sync);
    syncRow->addStretch(1);
    lc->addLayout(syncRow);
    lc->addStretch(1);
    row->addWidget(left);
    row->addWidget(rule(1, 210), 0, Qt::AlignVCenter);

    _list = new QScrollArea;
    VXScaled::fixedSize(_list, 140, 210);
    _list->setFrameShape(QFrame::NoFrame);
    vxStylePopupScrollBar(_list);
    _list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _list->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    auto* rows = new QWidget;
    rows->setStyleSheet(QStringLiteral("background:transparent;"));
    auto* rc = new QVBoxLayout(rows);
    rc->setContentsMargins(0, 0, 0, 0);
    rc->setSpacing(0);
    // The row index is the pattern number, so the order of names matters: row 0 reads "1. name"
    // and selects pattern 0. The name is filled in last, so a percent sign in it is not taken for
    // a place marker. Rows start unselected; the first refresh() marks the current one.
    for (int i = 0; i < names.size(); ++i) {
        auto* r = new ListViewCell(rowConfig(QStringLiteral("%1. %2").arg(i + 1).arg(names[i]), false,
                                             [this, i] { _drum->selectPattern(i); }));
        _rows << r;
        rc->addWidget(r);
    }
    // Set only after the rows are in: the scroll area sizes its widget from the size hint at this
    // moment, and it takes ownership of it.
    _list->setWidget(rows);
    row->addWidget(_list);
    row->addStretch(1);
    c->addLayout(row);

    _scroll = new QVariantAnimation(this);
    _scroll->setDuration(kScrollMs);
    _scroll->setEasingCurve(QEasingCurve::InQuad);
    connect(_scroll, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { _list->verticalScrollBar()->setValue(v.toInt()); });
    // Connected after all widgets exist, because refresh() uses them without null checks.
    connect(_drum, &DrumController::changed, this, &DrumDialog::refresh);
    connect(_drum, &DrumController::shownPatternChanged, this, &DrumDialog::scrollToPatternLater);
    refresh();
    scrollToPatternLater();
}

bool DrumDialog::accepts(EQSliderWidget* slider) const
{
    // A closed dialog's value field still commits what it shows when it loses the focus (the next
    // dialog takes it): only what the user typed there goes out then, never a value the processor
    // has moved on from since (a scene's tempo with "Drum Sync" on).
    VXEntryField* field = slider ? slider->entry() : nullptr;
    const bool typed = field && field->isModified();
    if (field)
        field->setModified(false);
    // The typed mark was cleared above even with the dialog open, so one typed entry lets at most
    // one report through after closing. A later report without new typing is refused.
    return isOpen() || typed;
}

// Out of range, or with an empty list, this gives null; the two functions below give an empty
// string and false.
QWidget* DrumDialog::patternRow(int i) const { return i >= 0 && i < _rows.size() ? _rows[i] : nullptr; }

QString DrumDialog::patternRowText(int i) const
{
    return i >= 0 && i < _rows.size() ? _rows[i]->config().text : QString();
}

bool DrumDialog::patternRowSelected(int i) const { return i >= 0 && i < _rows.size() && _rows[i]->config().selected; }

double DrumDialog::shownBpm() const { return _bpm->value(); }
double DrumDialog::shownVolume() const { return _volume->value(); }

void DrumDialog::refresh()
{
    // In place: a drag on a slider keeps going, and a new value waits for its release.
    const auto follow = [](EQSliderWidget* slider, EQSliderWidgetConfig& config, int64_t shown) {
        // Stops the echo of the user's own move: after a drag to 120 the controller shows 120 too,
        // the values match and the slider is left alone.
        if (slider->value() == double(shown))
            return;
        config.value = double(shown);
        slider->refresh(config);
    };
    follow(_bpm, _bpmConfig, _drum->shownBpm());
    follow(_volume, _volumeConfig, _drum->shownVolume());
    for (int i = 0; i < _rows.size(); ++i) {
        // A pattern beyond the end of the list matches no row, so none is marked.
        const bool selected = i == _drum->shownPattern();
        // Going from pattern 3 to 7 refreshes just rows 3 and 7.
        if (_rows[i]->config().selected != selected) {
            ListViewCellConfig c = _rows[i]->config();
            c.selected = selected;
            _rows[i]->refresh(c);
        }
    }
    _play->update();
    _sync->update();
}

void DrumDialog::scrollToPatternLater()
{
    // With this as context the call is dropped if the dialog is destroyed first. Calls are not
    // merged: two changes within the wait give two scrolls, but both read the pattern when they
    // fire, so both aim at the newest one.
    QTimer::singleShot(kScrollDelayMs, this, &DrumDialog::scrollToPattern);
}

void DrumDialog::scrollToPattern()
{
    // The dialog may have been hidden during the wait.
    if (!isVisible())
        return;
    QScrollBar* bar = _list->verticalScrollBar();
    // Puts the pattern's row at the top where possible. With 100 rows of 40 in a 210 high view and
    // no scaling, pattern 12 gives 480, while pattern 99 gives 3960 and is cut to the maximum,
    // 3790. kRowHeight has to match the height a row really takes, which rowConfig() does not set.
    const int target = std::clamp(int(_drum->shownPattern()) * VXSize::h(kRowHeight), bar->minimum(), bar->maximum());
    // A scroll still running is ended first, so the new one starts from where the list stands now.
    _scroll->stop();
    _scroll->setStartValue(bar->value());
    _scroll->setEndValue(target);
    _scroll->start();
}

VXOverlayRef DrumDialog::show(QWidget* context, VXDrumMachine& drum, const QStringList& names,
                              std::function<void(bool)> onPlayChanged)
{
    // The names are read only while the rows are built, so the caller's list need not outlive this
    // call; the drum machine must outlive the dialog.
    auto* dialog = new DrumDialog(drum, names, std::move(onPlayChanged));
    return VXAlertWidget::showAlertBox(context, dialog, DrumDialog::style());
}
