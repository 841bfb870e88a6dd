// The global EQ's response maths against an evaluation of its own (the transfer function on the
// unit circle, in double precision), the values the processor's drawing is matched to, and what
// the painter puts on an offscreen image.
#include "Views/Global/eq/vx_global_eq_filters.h"
#include "Views/Global/eq/vx_global_eq_painter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <complex>
#include <limits>

namespace {

using Params = std::array<double, VXGlobalEQModel::kFilterParamCount>;

// The reference: the cookbook biquad written out again and evaluated as H(e^jw), w = 2 pi f / fs,
// with the same 2 pi and rate.
double referenceDb(int type, double g, double fc, double q, double f)
{
    const double twoPi = 6.2831852, fs = 44100.0;
    const double A = std::pow(10.0, g / 40.0), w0 = twoPi * fc / fs, al = std::sin(w0) / (2 * q), c = std::cos(w0);
    const double r = std::sqrt(A);
    double b[3], a[3];
    switch (type) {
    case 0: b[0] = (1 + c) / 2; b[1] = -(1 + c); b[2] = b[0]; a[0] = 1 + al; a[1] = -2 * c; a[2] = 1 - al; break;
    case 7: b[0] = (1 - c) / 2; b[1] = 1 - c; b[2] = b[0]; a[0] = 1 + al; a[1] = -2 * c; a[2] = 1 - al; break;
    case 1:
        b[0] = A * ((A + 1) - (A - 1) * c + 2 * r * al);
        b[1] = 2 * A * ((A - 1) - (A + 1) * c);
        b[2] = A * ((A + 1) - (A - 1) * c - 2 * r * al);
        a[0] = (A + 1) + (A - 1) * c + 2 * r * al;
        a[1] = -2 * ((A - 1) + (A + 1) * c);
        a[2] = (A + 1) + (A - 1) * c - 2 * r * al;
        break;
    case 6:
        b[0] = A * ((A + 1) + (A - 1) * c + 2 * r * al);
        b[1] = -2 * A * ((A - 1) + (A + 1) * c);
        b[2] = A * ((A + 1) + (A - 1) * c - 2 * r * al);
        a[0] = (A + 1) - (A - 1) * c + 2 * r * al;
        a[1] = 2 * ((A - 1) - (A + 1) * c);
        a[2] = (A + 1) - (A - 1) * c - 2 * r * al;
        break;
    default: b[0] = 1 + al * A; b[1] = -2 * c; b[2] = 1 - al * A; a[0] = 1 + al / A; a[1] = -2 * c; a[2] = 1 - al / A;
    }
    const std::complex<double> z1 = std::polar(1.0, -twoPi * f / fs);
    const std::complex<double> h = (b[0] + b[1] * z1 + b[2] * z1 * z1) / (a[0] + a[1] * z1 + a[2] * z1 * z1);
    return 20.0 * std::log10(std::abs(h));
}

TEST(EQCurve, TheGridHas1652FrequenciesFrom20To19900)
{
    const auto& g = VXGlobalEQPainter::grid();
    ASSERT_EQ(g.size(), 1652u);
    EXPECT_EQ(g.front(), 20.0);
    EXPECT_EQ(g[1379], 1399.0);
    EXPECT_EQ(g[1380], 1400.0);
    EXPECT_EQ(g[1551], 9950.0);
    EXPECT_EQ(g[1552], 10000.0);
    EXPECT_EQ(g.back(), 19900.0);
    const auto curve = VXGlobalEQPainter::globelEQFilter(3, 0, 500, 0.71);
    ASSERT_EQ(curve.size(), 1652u);
    EXPECT_DOUBLE_EQ(curve.front().x(), 0.0);
    EXPECT_NEAR(curve.back().x(), std::log10(19900.0 / 20.0), 1e-12);
}

TEST(EQCurve, EveryTypeMatchesTheIndependentEvaluationAtEveryPoint)
{
    const struct {
        int type;
        double gain, fc, q;
    } filters[] = {
        {0, 0, 20, 0.71},    {0, 0, 180, 2.5},   {1, 20, 20, 0.71},  {1, -12, 300, 1.2}, {2, 6, 100, 0.71},
        {3, -20, 500, 4},    {4, 11.5, 1600, 0.1}, {5, 3, 5000, 10}, {6, 9, 20000, 0.71}, {6, -7, 4000, 0.5},
        {7, 0, 20000, 0.71}, {7, 0, 2500, 6},
    };
    for (const auto& f : filters) {
        SCOPED_TRACE(testing::Message() << "type " << f.type << " fc " << f.fc);
        const auto curve = VXGlobalEQPainter::globelEQFilter(f.type, f.gain, f.fc, f.q);
        double worst = 0;
        for (size_t i = 0; i < curve.size(); ++i)
            worst = std::max(worst, std::abs(curve[i].y() - referenceDb(f.type, f.gain, f.fc, f.q, VXGlobalEQPainter::grid()[i])));
        EXPECT_LT(worst, 1e-9);
    }
}

TEST(EQCurve, ReferenceValuesOfTheProcessorsDrawing)
{
    EXPECT_NEAR(VXGlobalEQPainter::globelEQFilter(0, 0, 20, 0.71).front().y(), -2.97, 0.005);
    EXPECT_NEAR(VXGlobalEQPainter::globelEQFilter(7, 0, 20000, 0.71).back().y(), -2.58, 0.005);
    const auto shelf = VXGlobalEQPainter::globelEQFilter(1, 20, 20, 0.71);
    EXPECT_NEAR(shelf.front().y(), 10.0, 0.005);
    EXPECT_NEAR(shelf.back().y(), 0.0, 0.01);
    EXPECT_GT(shelf[10].y(), shelf[100].y());
    // A peaking band gives its gain at its centre, whichever band and gain.
    for (int type = 2; type <= 5; ++type)
        for (double gain : {-20.0, -3.0, 0.0, 12.0, 20.0})
            for (double fc : {100.0, 500.0, 1600.0, 5000.0}) {
                const auto curve = VXGlobalEQPainter::globelEQFilter(type, gain, fc, 0.71);
                const auto& g = VXGlobalEQPainter::grid();
                const size_t at = size_t(std::find(g.begin(), g.end(), fc) - g.begin());
                ASSERT_LT(at, g.size());
                EXPECT_NEAR(curve[at].y(), gain, 1e-9) << type << " " << gain << " " << fc;
            }
}

TEST(EQCurve, TheTwoOffFrequenciesAreFlatForEveryType)
{
    for (int type = 0; type <= 7; ++type)
        for (double fc : {19.0, 20001.0})
            for (const QPointF& p : VXGlobalEQPainter::globelEQFilter(type, 20, fc, 0.71))
                ASSERT_EQ(p.y(), 0.0) << type << " " << fc;
}

// ---- the painter ------------------------------------------------------------------------------

Params initialParams()
{
    Params p {};
    for (const VXEQFilter& f : vxEQFilters()) {
        p[size_t(f.freqParam)] = f.type == 0 || f.type == 1 ? 20 : f.type >= 6 ? 20000 : 0;
        p[size_t(f.qParam)] = 0.71;
        if (!f.isCut())
            p[size_t(f.gainParam)] = 0;
    }
    p[band1Freq] = 100;
    p[band2Freq] = 500;
    p[band3Freq] = 1600;
    p[band4Freq] = 5000;
    return p;
}

class EQPainterImage : public ::testing::Test {
protected:
    static constexpr double W = 954, H = 580;
    const QColor accent = QColor::fromRgba(0xFFF4B755);

    QImage paint(const Params& params)
    {
        VXGlobalEQPainter painter(W, H);
        QImage image(int(std::ceil(painter.width())), int(std::ceil(painter.height())), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        painter.paint(p, params, accent);
        p.end();
        return image;
    }
    // Whether a pixel holds something of this colour (the area's translucent fill, or the line).
    static bool tinted(const QImage& image, QPointF at, QColor colour)
    {
        const QColor c = image.pixelColor(at.toPoint());
        if (c.alpha() < 40)
            return false;
        auto near = [](int a, int b) { return std::abs(a - b) < 24; };
        return near(c.red(), colour.red()) && near(c.green(), colour.green()) && near(c.blue(), colour.blue());
    }
    static int opaquePixels(const QImage& image)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qAlpha(image.pixel(x, y)) > 0;
        return n;
    }
    VXGlobalEQPainter geometry { W, H };
    double xOf(double f) const { return geometry.place(std::log10(f / 20.0), 0).x(); }
    double yOf(double db) const { return geometry.place(0, db).y(); }
};

TEST_F(EQPainterImage, NothingAtAllWhenEveryFilterIsOff)
{
    EXPECT_EQ(opaquePixels(paint(initialParams())), 0);
}

TEST_F(EQPainterImage, AFlatBandOnLiesOnTheZeroLine)
{
    Params p = initialParams();
    p[band2On] = 1.0;
    const QImage image = paint(p);
    for (double f : {40.0, 500.0, 9000.0})
        EXPECT_TRUE(tinted(image, {xOf(f), yOf(0)}, accent)) << f;
    EXPECT_FALSE(tinted(image, {xOf(500), yOf(3)}, QColor::fromRgba(0xFF3ED657)));
    EXPECT_FALSE(tinted(image, {xOf(500), yOf(-3)}, QColor::fromRgba(0xFF3ED657)));
}

TEST_F(EQPainterImage, ABoostFillsBetweenItsCurveAndTheZeroLineAndTheSumFollowsIt)
{
    Params p = initialParams();
    p[band2On] = 1.0;
    p[band2Gain] = 12;
    const QImage image = paint(p);
    const QColor band2 = QColor::fromRgba(0xFF3ED657);
    EXPECT_TRUE(tinted(image, {xOf(500), yOf(6)}, band2));
    EXPECT_FALSE(tinted(image, {xOf(500), yOf(16)}, band2)); // above the curve
    EXPECT_FALSE(tinted(image, {xOf(500), yOf(-6)}, band2)); // below the zero line
    EXPECT_TRUE(tinted(image, {xOf(500), yOf(12)}, accent));
}

TEST_F(EQPainterImage, ASumBeyondTheRangeBreaksTheLineWhileEachAreaIsWhole)
{
    Params p = initialParams();
    p[band2On] = p[band3On] = 1.0;
    p[band2Gain] = p[band3Gain] = 20;
    p[band3Freq] = 500;
    const QImage image = paint(p);
    // 40 dB at the centre: no line anywhere near the top there, but each area reaches 20 dB.
    for (int y = 0; y < int(yOf(10)); ++y)
        EXPECT_FALSE(tinted(image, {xOf(500), double(y)}, accent)) << y;
    // Both areas reach 20 dB: two fills of 0.4 over each other there.
    EXPECT_NEAR(image.pixelColor(QPointF(xOf(500), yOf(18)).toPoint()).alphaF(), 1 - 0.6 * 0.6, 0.02);
    // Far from the centre the sum is drawn again.
    EXPECT_TRUE(tinted(image, {xOf(20), geometry.place(0, VXGlobalEQPainter::globelEQFilter(3, 20, 500, 0.71)[0].y() * 2).y()}, accent));
}

TEST_F(EQPainterImage, ALowCutIsClosedAlongTheBottomEdgeAndAHighCutAlongTheZeroLine)
{
    Params p = initialParams();
    p[lowCutOn] = 1.0;
    p[lowCutFreq] = 200;
    QImage image = paint(p);
    const QColor lowCut = QColor::fromRgba(0xFFD63F3F);
    EXPECT_TRUE(tinted(image, {xOf(1000), yOf(-20)}, lowCut)); // under a flat part: down to the bottom
    EXPECT_FALSE(tinted(image, {xOf(1000), yOf(5)}, lowCut));
    EXPECT_FALSE(tinted(image, {xOf(25), yOf(-15)}, lowCut)); // above the steep part

    p = initialParams();
    p[highCutOn] = 1.0;
    p[highCutFreq] = 2000;
    image = paint(p);
    const QColor highCut = QColor::fromRgba(0xFFD23DD2);
    EXPECT_TRUE(tinted(image, {xOf(8000), yOf(-5)}, highCut)); // between the zero line and the fall
    EXPECT_FALSE(tinted(image, {xOf(200), yOf(-10)}, highCut)); // not down to the bottom edge
}

TEST_F(EQPainterImage, ValuesThatAreNoNumbersDrawNothingOfTheirFilterAndStopNothingElse)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A Q of 0 and what is no number give no finite point at all; a frequency of 0 or below gives
    // a curve of numbers (flat or mirrored), which is drawn as it is.
    const struct {
        const char* what;
        int param;
        double value;
        bool nothingOfIt;
    } rows[] = {
        {"a Q of 0", band1Q, 0.0, true},
        {"a NaN gain", band1Gain, nan, true},
        {"a NaN frequency", band1Freq, nan, true},
        {"an infinite frequency", band1Freq, std::numeric_limits<double>::infinity(), true},
        {"a frequency of 0", band1Freq, 0.0, false},
        {"a frequency below 0", band1Freq, -50.0, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Params p = initialParams();
        p[band1On] = p[band3On] = 1.0;
        p[band3Gain] = 6;
        p[size_t(r.param)] = r.value;
        const QImage image = paint(p);
        // The other band is drawn; the broken one adds no colour of its own.
        EXPECT_TRUE(tinted(image, {xOf(1600), yOf(3)}, QColor::fromRgba(0xFF3ED6C9)));
        int band1Pixels = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); x += 3)
                band1Pixels += tinted(image, {double(x), double(y)}, QColor::fromRgba(0xFFA6D63E));
        if (r.nothingOfIt)
            EXPECT_EQ(band1Pixels, 0);
    }
}

} // namespace
