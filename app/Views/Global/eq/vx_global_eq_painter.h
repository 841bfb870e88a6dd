// The response curves of the global EQ: one filter's magnitude on the fixed logarithmic grid
// (cookbook biquads at 44.1 kHz, evaluated on the bilinear frequency axis), and the painter that
// draws each enabled filter as a translucent area and the sum of the enabled filters as a line.
//
// The maths keeps the constants the processor's own drawing is matched against: 2 pi is taken
// as 6.2831852 and the rate is 44100 Hz. Values come from the processor unchecked, so anything
// that is not a finite number (a Q of 0, a frequency of 0 or below, a NaN) gives points that are
// skipped, never drawn.
#pragma once

#include "model/VXGlobalEQModel.h"

#include <QColor>
#include <QPointF>
#include <QRectF>

#include <array>
#include <vector>

class QPainter;

class VXGlobalEQPainter {
public:
    // 20 ... 1399 Hz step 1, 1400 ... 9950 Hz step 50, 10000 ... 19900 Hz step 100.
    static constexpr int kGridSize = 1652;
    static const std::array<double, kGridSize>& grid();
    // Points beyond this many dB either way are not drawn.
    static constexpr double kDrawLimitDb = 25.5;

    // One filter's curve: [x, dB] for every grid frequency f in grid order, x = log10(f / 20)
    // (0 at 20 Hz, 3 would be 20 kHz). Types: 0 high-pass (Low Cut), 1 low shelf, 2 to 5
    // peaking, 6 high shelf, 7 low-pass (High Cut). A frequency of exactly 19 or 20001 is flat.
    static std::vector<QPointF> globelEQFilter(int type, double gain, double frequency, double q);

    // The painter of a page W x H (window pixels): it draws in 0.91 W x 0.397 H whatever area it
    // is handed, from the parameters of the model (VXGlobalEQParam order, 30 values).
    VXGlobalEQPainter(double pageWidth, double pageHeight);
    double width() const { return _w; }
    double height() const { return _h; }

    // Draws the curves of these parameters with the accent colour for the sum line; nothing at all
    // when no filter is on (the High Cut's on parameter at 0.0 and none exactly 1.0).
    void paint(QPainter& painter, const std::array<double, VXGlobalEQModel::kFilterParamCount>& params,
               QColor accent, double lineWidth = 2.0) const;

    // Where a point of a curve is drawn, in the painter's w x h.
    QPointF place(double x, double db) const;

private:
    double _w;
    double _h;
};
