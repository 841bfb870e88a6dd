/*
 * Holds the one current window size and derives the scale factors from it at each call. follow()
 * hangs a resize filter on a window; the sizes it sees go through setScreenSize(), which stores
 * them and makes VXScaled apply the geometry again. Until another size is set the factors are 1.
 */
#include "vx_components_package/vx_size.h"

#include "vx_components_package/vx_scaled.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>

QSizeF VXSize::_size{VXSize::designWidth, VXSize::designHeight};

namespace {

// Feeds a window's size to VXSize at each of its resizes.
class WindowFollower : public QObject {
public:
    static constexpr const char* kName = "vxWindowFollower";
    explicit WindowFollower(QWidget* window) : QObject(window), _window(window)
    {
        setObjectName(QLatin1String(kName));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == _window && event->type() == QEvent::Resize)
            VXSize::setScreenSize(_window->size());
        // Not consumed: the window still has to handle its own resize.
        return false;
    }

private:
    QPointer<QWidget> _window;
};

int whole(double v) { return int(std::lround(v)); }

} // namespace

void VXSize::setScreenSize(const QSizeF& size)
{
    if (size.width() <= 0 || size.height() <= 0 || size == _size)
        return;
    // Stored before the rescale, because the bindings read their factors from it.
    _size = size;
    VXScaled::rescale();
}

QSizeF VXSize::screenSize() { return _size; }

void VXSize::reset() { setScreenSize(QSizeF(designWidth, designHeight)); }

void VXSize::follow(QWidget* window)
{
    if (!window)
        return;
    // Found by name, so following a window twice adds no second filter.
    if (!window->findChild<QObject*>(QLatin1String(WindowFollower::kName), Qt::FindDirectChildrenOnly))
        new WindowFollower(window);
    setScreenSize(window->size());
}

double VXSize::widthFactor() { return _size.width() / designWidth; }
double VXSize::heightFactor() { return _size.height() / designHeight; }
double VXSize::textFactor() { return widthFactor(); }
// At 1950 x 740 the factors are 1.5 and 1, so round sizes keep factor 1.
double VXSize::roundFactor() { return std::min(widthFactor(), heightFactor()); }

int VXSize::w(double designWidth) { return whole(sw(designWidth)); }
int VXSize::h(double designHeight) { return whole(sh(designHeight)); }
int VXSize::r(double designSize) { return whole(sr(designSize)); }
