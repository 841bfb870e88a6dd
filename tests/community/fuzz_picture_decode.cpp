// Arbitrary bytes as a picture from a server (an avatar, a category icon): the raster decoder and
// the SVG check never crash, and a picture that comes out has the kept size. (The check is what
// stands between a server's SVG and the renderer; the drawing of checked SVGs is the unit tests'.)
#include "utils/vx_picture_fetch.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VXPictureLimits limits;
    limits.keptSide = 24;
    limits.maxDecodedBytes = 4LL * 1024 * 1024;
    limits.maxSvgElements = 500;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QImage raster = VXPictureFetcher::decodeRaster(bytes, limits);
    if (!raster.isNull() && raster.size() != QSize(limits.keptSide, limits.keptSide))
        std::abort();
    // A compressed form is never let through, whatever follows its mark.
    if (VXPictureFetcher::isSelfContainedSvg(bytes, limits) && bytes.startsWith("\x1f\x8b"))
        std::abort();
    return 0;
}
