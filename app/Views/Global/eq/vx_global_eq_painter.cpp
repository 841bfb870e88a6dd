/*
 * Turns filter settings into response curves and draws them. The settings become second-order
 * filter coefficients, these are evaluated at the grid's frequencies into [x, dB] points, and
 * place() scales the points to pixels. paint() fills the translucent areas first, then adds the
 * same points up into the sum line drawn over them. The sum walks the curves in step by index, so
 * a curve must keep one entry per grid frequency even where its value cannot be drawn.
 */
#include "Views/Global/eq/vx_global_eq_painter.h"

#include "Views/Global/eq/vx_global_eq_filters.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <complex>

namespace {

// The processor's drawing takes 2 pi as this and runs at 44.1 kHz; the curves are matched to it.
constexpr double kTwoPi = 6.2831852;
constexpr double kRate = 44100.0;

struct Biquad {
    double b0, b1, b2, a0, a1, a2;
};

Biquad coefficients(int type, double gain, double fc, double q)
{
    // A is the square root of the linear gain, because a peaking filter reaches A * A at its
    // centre. At +12 dB A is about 1.995, and A * A = 3.98 is +12 dB again.
    const double A = std::pow(10.0, gain / 40.0);
    const double w0 = kTwoPi * fc / kRate;
    const double alpha = std::sin(w0) / (2.0 * q);
    const double c = std::cos(w0);
    const double s = 2.0 * std::sqrt(A) * alpha;
    switch (type) {
    case 0:
        return {(1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha};
    case 1:
        return {A * ((A + 1) - (A - 1) * c + s), 2 * A * ((A - 1) - (A + 1) * c), A * ((A + 1) - (A - 1) * c - s),
                (A + 1) + (A - 1) * c + s, -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - s};
    case 6:
        return {A * ((A + 1) + (A - 1) * c + s), -2 * A * ((A - 1) + (A + 1) * c), A * ((A + 1) + (A - 1) * c - s),
                (A + 1) - (A - 1) * c + s, 2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - s};
    case 7:
        return {(1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha};
    default: // 2 to 5: peaking
        return {1 + alpha * A, -2 * c, 1 - alpha * A, 1 + alpha / A, -2 * c, 1 - alpha / A};
    }
}

bool drawable(double db) { return std::isfinite(db) && db > -VXGlobalEQPainter::kDrawLimitDb && db < VXGlobalEQPainter::kDrawLimitDb; }

} // namespace

const std::array<double, VXGlobalEQPainter::kGridSize>& VXGlobalEQPainter::grid()
{
    static const std::array<double, kGridSize> frequencies = [] {
        std::array<double, kGridSize> g {};
        // The index runs on through the three loops: 1380 + 172 + 100 writes fill the 1652 places
        // exactly. A changed range or step needs a changed kGridSize, since the writes are not
        // bounds-checked.
        size_t i = 0;
        for (int f = 20; f <= 1399; ++f)
            g[i++] = f;
        for (int f = 1400; f <= 9950; f += 50)
            g[i++] = f;
        for (int f = 10000; f <= 19900; f += 100)
            g[i++] = f;
        return g;
    }();
    return frequencies;
}

std::vector<QPointF> VXGlobalEQPainter::globelEQFilter(int type, double gain, double frequency, double q)
{
    std::vector<QPointF> curve;
    curve.reserve(kGridSize);
    // The two frequencies the catalogue shows as "Off" leave the filter out of the sound.
    const bool flat = frequency == 19.0 || frequency == 20001.0;
    const Biquad k = coefficients(type, gain, frequency, q);
    // With z^-1 = (1 - jt) / (1 + jt), multiplying both polynomials by (1 + jt)^2 leaves the real
    // part (b0 + b1 + b2) - t^2 (b0 - b1 + b2) and the imaginary part 2t (b0 - b2). These sums do
    // not depend on the grid frequency, so they are taken once before the loop.
    const double nRe0 = k.b0 + k.b1 + k.b2, nRe1 = k.b0 - k.b1 + k.b2, nIm = 2 * (k.b0 - k.b2);
    const double dRe0 = k.a0 + k.a1 + k.a2, dRe1 = k.a0 - k.a1 + k.a2, dIm = 2 * (k.a0 - k.a2);
    const double log2 = std::log10(2.0);
    for (double f : grid()) {
        const double x = std::log10(f / 10.0) - log2;
        // A flat filter still adds its points, at 0 dB, so the indexes of the sum stay in step.
        if (flat) {
            curve.emplace_back(x, 0.0);
            continue;
        }
        const double t = std::tan(kTwoPi * f / kRate / 2.0);
        const double T = t * t;
        const std::complex<double> n(nRe0 - T * nRe1, t * nIm);
        const std::complex<double> d(dRe0 - T * dRe1, t * dIm);
        const double magnitude = std::abs(n * std::conj(d) / std::norm(d));
        curve.emplace_back(x, 20.0 * std::log(magnitude) / std::log(10.0));
    }
    return curve;
}

VXGlobalEQPainter::VXGlobalEQPainter(double pageWidth, double pageHeight) : _w(0.91 * pageWidth), _h(0.397 * pageHeight) {}

// 0 dB lands in the middle, +25 dB on the top edge and -25 dB on the bottom edge; x = 1, which is
// 200 Hz, lies a third of the way across.
QPointF VXGlobalEQPainter::place(double x, double db) const { return {x / 3.0 * _w, (1.0 - (db + 25.0) / 50.0) * _h}; }

void VXGlobalEQPainter::paint(QPainter& painter, const std::array<double, VXGlobalEQModel::kFilterParamCount>& params,
                              QColor accent, double lineWidth) const
{
    const auto& filters = vxEQFilters();
    auto param = [&](int index) { return params[size_t(index)]; };
    // A drawn filter: its on parameter is a number other than 0 (a NaN counts as off).
    auto drawn = [&](const VXEQFilter& f) { return std::isfinite(param(f.onParam)) && param(f.onParam) != 0.0; };

    bool anyOn = false;
    for (const VXEQFilter& f : filters)
        anyOn = anyOn || vxEQFilterOn(params, f);
    if (!anyOn && param(highCutOn) == 0.0)
        return;

    std::array<std::vector<QPointF>, kEQFilterCount> curves;
    // Filters that are off get a curve too, so curves[i] belongs to filters[i] in both loops
    // below.
    for (size_t i = 0; i < filters.size(); ++i) {
        const VXEQFilter& f = filters[i];
        curves[i] = globelEQFilter(f.type, f.isCut() ? 0.0 : param(f.gainParam), param(f.freqParam), param(f.qParam));
    }

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double bottom = _h, middle = _h / 2;
    for (size_t i = 0; i < filters.size(); ++i) {
        const VXEQFilter& f = filters[i];
        if (!drawn(f))
            continue;
        QPainterPath path;
        bool started = false;
        QPointF first, last;
        for (const QPointF& point : curves[i]) {
            // A skipped point does not break the area; the outline joins its neighbours directly.
            if (!drawable(point.y()))
                continue;
            const QPointF at = place(point.x(), point.y());
            if (!started) {
                path.moveTo(at);
                first = at;
                started = true;
            } else {
                path.lineTo(at);
            }
            last = at;
        }
        if (!started)
            continue;
        // The outline closes at first.x(), not at 0, because the steep side may start below the
        // drawn range. A Low Cut at 100 Hz with a Q of 0.707 is first drawn at about 24 Hz.
        if (f.type == 0) {
            // Low Cut: down to the bottom edge.
            path.lineTo(_w, bottom);
            path.lineTo(first.x(), bottom);
        } else if (f.type == 7) {
            // High Cut: back along the 0 dB line.
            path.lineTo(_w, bottom);
            path.lineTo(_w, middle);
            path.lineTo(first.x(), middle);
        } else {
            // The grid ends at 19900 Hz, just short of the right edge, so the last level is
            // carried across to it.
            path.lineTo(_w, last.y());
            path.lineTo(_w, middle);
            path.lineTo(0, middle);
            path.lineTo(first);
        }
        path.closeSubpath();
        QColor fill = QColor::fromRgba(f.colour);
        fill.setAlphaF(0.4);
        painter.fillPath(path, fill);
    }

    // The sum of the filters that are on; where it leaves the drawn range the pen lifts.
    QPainterPath sum;
    bool penDown = false;
    // Levels in dB add up for filters in series: +6 and -6 give 0. If one enabled filter has no
    // finite value at a frequency, the sum has none there either and the line gets a gap.
    for (int k = 0; k < kGridSize; ++k) {
        double db = 0.0;
        for (size_t i = 0; i < filters.size(); ++i)
            if (vxEQFilterOn(params, filters[i]))
                db += curves[i][size_t(k)].y();
        if (!drawable(db)) {
            penDown = false;
            continue;
        }
        const QPointF at = place(curves[0][size_t(k)].x(), db);
        if (penDown)
            sum.lineTo(at);
        else
            sum.moveTo(at);
        penDown = true;
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(accent, lineWidth));
    painter.drawPath(sum);
    painter.restore();
}
