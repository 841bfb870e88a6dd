#include "Views/AppBar/drum_dialog.h"

#include "Views/AppBar/drum_controller.h"
#include "res/VXArtwork.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_divider.h"
#include "vx_components_package/vx_text.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

const QColor kBackground(0xFF1D1E1Fu);
const QColor kRule(0xFF333333u);

// A picture that acts on a click, tinted by a colour the owner decides.
class PictureButton : public QWidget {
public:
    PictureButton(QSize size, std::function<QString()> picture, std::function<QColor()> tint, std::function<void()> onTap)
        : _picture(std::move(picture)), _tint(std::move(tint)), _onTap(std::move(onTap))
    {
        setFixedSize(size);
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

// A titled value slider, stacked (title above the bar and its value).
class DrumSlider : public QWidget {
public:
    DrumSlider(const QString& title, int min, int max, std::function<void(double)> onChanged)
        : _onChanged(std::move(onChanged))
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        auto* head = new QHBoxLayout;
        auto* name = new VXText(title);
        name->setFontSize(VXFonts::font_14);
        name->setColor(Qt::white);
        _value = new VXText(QString());
        _value->setFontSize(VXFonts::font_14);
        _value->setColor(VXColors::appMain());
        _value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        head->addWidget(name, 1);
        head->addWidget(_value);
        column->addLayout(head);
        _slider = new QSlider(Qt::Horizontal);
        _slider->setRange(min, max);
        _slider->setStyleSheet(QStringLiteral("QSlider::groove:horizontal{height:6px;background:#333333;border-radius:3px;}"
                                              "QSlider::sub-page:horizontal{background:%1;border-radius:3px;}"
                                              "QSlider::handle:horizontal{width:14px;margin:-5px 0;border-radius:7px;background:#FFFFFF;}")
                                   .arg(VXColors::appMain().name()));
        column->addWidget(_slider);
        QObject::connect(_slider, &QSlider::valueChanged, this, [this](int v) {
            _value->setText(QString::number(v));
            if (!_quiet && _onChanged)
                _onChanged(v);
        });
    }
    void setValue(double v)
    {
        if (_slider->isSliderDown())
            return; // a drag in progress keeps its own value
        _quiet = true;
        _slider->setValue(int(std::lround(v)));
        _value->setText(QString::number(_slider->value()));
        _quiet = false;
    }
    double value() const { return _slider->value(); }
    QSlider* slider() const { return _slider; }

private:
    std::function<void(double)> _onChanged;
    QSlider* _slider;
    VXText* _value;
    bool _quiet = false;
};

// One row of the pattern list: its number and name, marked when it is the current pattern.
class PatternRow : public QWidget {
public:
    PatternRow(QString text, std::function<void()> onTap) : _text(std::move(text)), _onTap(std::move(onTap))
    {
        setFixedSize(110, DrumDialog::kRowHeight);
        setCursor(Qt::PointingHandCursor);
    }
    QString text() const { return _text; }
    bool selected() const { return _selected; }
    void setSelected(bool on)
    {
        if (on != _selected) {
            _selected = on;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (_selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xFF2B2C2Eu));
            p.drawRoundedRect(QRectF(rect()).adjusted(0, 4, 0, -4), 3, 3);
            p.fillRect(QRectF(0, 10, 3, height() - 20), VXColors::appMain());
        }
        const VXTextFit fit = vxFitText(_text, VXFonts::font(VXFonts::font_14, _selected ? 700 : 400), width() - 16, 1, 12);
        vxDrawFittedText(p, QRectF(rect()).adjusted(10, 0, -6, 0), fit, Qt::AlignLeft | Qt::AlignVCenter,
                         _selected ? VXColors::appMain() : QColor(0xFFCCCCCCu));
    }
    void mousePressEvent(QMouseEvent* e) override { _pressed = e->button() == Qt::LeftButton; }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        const bool pressed = _pressed;
        _pressed = false;
        if (pressed && rect().contains(e->position().toPoint()) && _onTap)
            _onTap();
    }

private:
    QString _text;
    std::function<void()> _onTap;
    bool _selected = false;
    bool _pressed = false;
};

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
    r->setFixedSize(w, h);
    return r;
}

} // namespace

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

DrumDialog::DrumDialog(const QStringList& names, std::function<void(bool)> onPlayChanged)
    : VXAlertBox(style()), _drum(DrumController::sharedInstance()), _onPlayChanged(std::move(onPlayChanged))
{
    _drum.openDialog();
    auto* c = column();
    c->addWidget(label(vxTr(QStringLiteral("Drum")), VXFonts::font_16, 700));
    c->addSpacing(10);
    c->addWidget(rule(VXAlertBox::kContentWidth, 1));
    c->addSpacing(10);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* left = new QWidget;
    left->setFixedSize(200, 230);
    auto* lc = new QVBoxLayout(left);
    lc->setContentsMargins(0, 0, 16, 0);
    lc->setSpacing(0);
    _play = new PictureButton(
        QSize(50, 50),
        [this] {
            return _drum.shownPlay() == 1 ? QStringLiteral("assets/image/Nav/nav_btn_drum_pause.png")
                                          : QStringLiteral("assets/image/Nav/nav_btn_drum_play.png");
        },
        [] { return VXColors::appMain(); },
        [this] {
            _drum.togglePlay();
            if (_onPlayChanged)
                _onPlayChanged(true);
        });
    lc->addWidget(_play);
    lc->addSpacing(5);
    _bpm = new DrumSlider(vxTr(QStringLiteral("BPM")), DrumController::kMinBpm, DrumController::kMaxBpm,
                          [this](double v) { _drum.setBpm(v); });
    lc->addWidget(_bpm);
    lc->addSpacing(30);
    _volume = new DrumSlider(vxTr(QStringLiteral("Volume")), 0, 100, [this](double v) { _drum.setVolume(v); });
    lc->addWidget(_volume);
    lc->addSpacing(5);
    auto* syncRow = new QHBoxLayout;
    syncRow->setContentsMargins(0, 0, 0, 0);
    syncRow->setSpacing(0);
    syncRow->addSpacing(30);
    syncRow->addWidget(label(vxTr(QStringLiteral("Drum Sync")), VXFonts::font_14));
    syncRow->addSpacing(50);
    _sync = new PictureButton(
        QSize(30, 16), [] { return QStringLiteral("assets/image/global/global_settings_btn_global_eq_switch.png"); },
        [this] { return _drum.shownSync() == 1 ? VXColors::appMain() : QColor(Qt::white); },
        [this] { _drum.toggleSync(); });
    syncRow->addWidget(_sync);
    syncRow->addStretch(1);
    lc->addLayout(syncRow);
    lc->addStretch(1);
    row->addWidget(left);
    row->addWidget(rule(1, 210), 0, Qt::AlignVCenter);

    _list = new QScrollArea;
    _list->setFixedSize(140, 210);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _list->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical{width:6px;background:transparent;margin:0;}"
                       "QScrollBar::handle:vertical{background:#404040;border-radius:3px;min-height:20px;}"
                       "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0;}"
                       "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:transparent;}"));
    _list->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    auto* rows = new QWidget;
    rows->setStyleSheet(QStringLiteral("background:transparent;"));
    auto* rc = new QVBoxLayout(rows);
    rc->setContentsMargins(12, 0, 0, 0);
    rc->setSpacing(0);
    for (int i = 0; i < names.size(); ++i) {
        auto* r = new PatternRow(QStringLiteral("%1. %2").arg(i + 1).arg(names[i]), [this, i] { _drum.selectPattern(i); });
        _rows << r;
        rc->addWidget(r);
    }
    _list->setWidget(rows);
    row->addWidget(_list);
    row->addStretch(1);
    c->addLayout(row);

    _scroll = new QVariantAnimation(this);
    _scroll->setDuration(kScrollMs);
    _scroll->setEasingCurve(QEasingCurve::InQuad);
    connect(_scroll, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { _list->verticalScrollBar()->setValue(v.toInt()); });
    connect(&_drum, &DrumController::changed, this, &DrumDialog::refresh);
    connect(&_drum, &DrumController::shownPatternChanged, this, &DrumDialog::scrollToPatternLater);
    refresh();
    scrollToPatternLater();
}

QWidget* DrumDialog::patternRow(int i) const { return i >= 0 && i < _rows.size() ? _rows[i] : nullptr; }

QString DrumDialog::patternRowText(int i) const
{
    auto* r = static_cast<PatternRow*>(patternRow(i));
    return r ? r->text() : QString();
}

bool DrumDialog::patternRowSelected(int i) const
{
    auto* r = static_cast<PatternRow*>(patternRow(i));
    return r && r->selected();
}

double DrumDialog::shownBpm() const { return static_cast<DrumSlider*>(_bpm)->value(); }
double DrumDialog::shownVolume() const { return static_cast<DrumSlider*>(_volume)->value(); }

void DrumDialog::refresh()
{
    static_cast<DrumSlider*>(_bpm)->setValue(double(_drum.shownBpm()));
    static_cast<DrumSlider*>(_volume)->setValue(double(_drum.shownVolume()));
    for (int i = 0; i < _rows.size(); ++i)
        static_cast<PatternRow*>(_rows[i])->setSelected(i == _drum.shownPattern());
    _play->update();
    _sync->update();
}

void DrumDialog::scrollToPatternLater()
{
    QTimer::singleShot(kScrollDelayMs, this, &DrumDialog::scrollToPattern);
}

void DrumDialog::scrollToPattern()
{
    if (!isVisible())
        return;
    QScrollBar* bar = _list->verticalScrollBar();
    const int target = std::clamp(int(_drum.shownPattern()) * kRowHeight, bar->minimum(), bar->maximum());
    _scroll->stop();
    _scroll->setStartValue(bar->value());
    _scroll->setEndValue(target);
    _scroll->start();
}

VXOverlayRef VXAlertWidget::showDrumAlert(QWidget* context, const QStringList& names, std::function<void(bool)> onPlayChanged)
{
    auto* dialog = new DrumDialog(names, std::move(onPlayChanged));
    return showAlertBox(context, dialog, DrumDialog::style());
}
