#include "vx_components_package/vx_size.h"

#include <algorithm>

QSizeF VXSize::_size{VXSize::designWidth, VXSize::designHeight};

void VXSize::setScreenSize(const QSizeF& size)
{
    if (size.width() > 0 && size.height() > 0)
        _size = size;
}

QSizeF VXSize::screenSize() { return _size; }

void VXSize::reset() { _size = QSizeF(designWidth, designHeight); }

double VXSize::widthFactor() { return _size.width() / designWidth; }
double VXSize::heightFactor() { return _size.height() / designHeight; }
double VXSize::textFactor() { return std::min(widthFactor(), heightFactor()); }
