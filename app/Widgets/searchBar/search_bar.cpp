/*
 * A rounded search field: a line edit, a clear button, and a frame and icon painted behind them. A
 * text change first updates the button and then reaches the change callback, while Return and
 * Enter are caught by an event filter on the line edit. place() and paintEvent() use the same
 * offsets for the icon, so they must be changed together.
 */
#include "Widgets/searchBar/search_bar.h"

#include "res/VXArtwork.h"
#include "res/VXLocalizations.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace {

constexpr int kIcon = 16;
constexpr int kClear = 18;

// The circular cancel icon.
class ClearIcon : public QAbstractButton {
public:
    explicit ClearIcon(QWidget* parent) : QAbstractButton(parent)
    {
        VXScaled::bind(this, this, [this] { setFixedSize(VXSize::r(kClear), VXSize::r(kClear)); }); // round
        setCursor(Qt::PointingHandCursor);
        // A click must leave the focus in the line edit, so that typing can go on after clearing
        // and updateClear() still finds it focused.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x8E, 0x8E, 0x8E));
        // In the 18-point button this gives a disc 16 across, with a cross drawn corner to corner
        // in the middle 6 points.
        const double one = VXSize::sr(1), six = VXSize::sr(6);
        p.drawEllipse(QRectF(rect()).adjusted(one, one, -one, -one));
        p.setPen(QPen(QColor(0x20, 0x20, 0x20), VXSize::sr(1.8), Qt::SolidLine, Qt::RoundCap));
        const QRectF r = QRectF(rect()).adjusted(six, six, -six, -six);
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomLeft());
    }
};

} // namespace

SearchBarWidget::SearchBarWidget(std::function<void(const QString&)> onChanged, std::function<void()> onComplete,
                                 std::function<void()> onClear, QWidget* parent)
    : QWidget(parent), _onChanged(std::move(onChanged)), _onComplete(std::move(onComplete)), _onClear(std::move(onClear))
{
    _input = new QLineEdit(this);
    _input->setFrame(false);
    VXScaled::font(_input, 15);
    _input->setPlaceholderText(vxTr(QStringLiteral("Search")));
    _input->setContextMenuPolicy(Qt::NoContextMenu);
    _input->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: #FAFAFA; }"));
    QPalette pal = _input->palette();
    pal.setColor(QPalette::PlaceholderText, QColor(0x8E, 0x8E, 0x8E));
    _input->setPalette(pal);
    _input->installEventFilter(this);
    auto* clear = new ClearIcon(this);
    _clear = clear;
    _clear->hide();
    // Both children must exist by now, because place() moves them both.
    VXScaled::bind(this, this, [this] { place(); });
    connect(_input, &QLineEdit::textChanged, this, [this](const QString& text) {
        updateClear();
        if (_onChanged)
            _onChanged(text);
    });
    connect(clear, &QAbstractButton::clicked, this, [this] {
        // Emptying the input reports "" through the change callback first.
        _input->clear();
        // clear() emits no textChanged when the input is already empty, so the button is hidden
        // here as well.
        _clear->hide();
        if (_onClear)
            _onClear();
    });
}

// isHidden() reads the button's own state, so the answer holds even while the bar's window is not
// shown.
bool SearchBarWidget::isClearShown() const { return !_clear->isHidden(); }

void SearchBarWidget::updateClear() { _clear->setVisible(_input->hasFocus() && !_input->text().isEmpty()); }

bool SearchBarWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _input) {
        if (event->type() == QEvent::FocusIn) {
            // Qt records the new focus widget before it sends FocusIn, so hasFocus() is already
            // true here. The event then goes on to the line edit.
            updateClear();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Focus is dropped before the callback, so a callback that moves the focus
                // elsewhere has the last word.
                _input->clearFocus();
                if (_onComplete)
                    _onComplete();
                // Consuming the key keeps it from the line edit, so returnPressed is not emitted,
                // and from the parents.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SearchBarWidget::resizeEvent(QResizeEvent*) { place(); }

void SearchBarWidget::place()
{
    const int h = height();
    const int clear = VXSize::r(kClear);
    // At scale 1 the text starts at 10 + 16 + 8 = 34 and 8 + 18 + 6 = 32 stays free on the right,
    // so a bar 300 wide leaves 234. The right part is reserved even while the button is hidden, so
    // the text does not shift.
    const int left = VXSize::w(10) + VXSize::r(kIcon) + VXSize::w(8);
    const int right = VXSize::w(8) + clear + VXSize::w(6);
    _input->setGeometry(left, 0, std::max(0, width() - left - right), h);
    _clear->move(width() - VXSize::w(8) - clear, (h - clear) / 2);
}

void SearchBarWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double pen = VXSize::sr(1), icon = VXSize::sr(kIcon);
    p.setPen(QPen(QColor(0x63, 0x64, 0x66), pen));
    p.setBrush(Qt::NoBrush);
    const double r = height() / 2.0;
    // Insetting by half the pen keeps the whole stroke inside the widget; a radius of half the
    // height makes the ends round.
    p.drawRoundedRect(QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), r, r);
    VXArtwork::paint(p, QRectF(VXSize::sw(10), (height() - icon) / 2.0, icon, icon),
                     QStringLiteral("assets/image/prst_list_icon_search.png"), QColor(0xCE, 0xCE, 0xCE));
}
