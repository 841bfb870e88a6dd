// Self-shrinking text: the font shrinks in steps of 1 pixel down to 12 until the text fits its
// width in the allowed number of lines; then the last line is cut with an ellipsis.
#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

class QPainter;

// The laid-out result of fitting a text.
struct VXTextFit {
    QFont font;
    QStringList lines; // as drawn, the last one elided when the text did not fit
    qreal lineHeight = 0;
    qreal width = 0;   // widest drawn line
    bool elided = false;
    qreal height() const { return lineHeight * lines.size(); }
};

// Fits `text` into `width`: words wrap unless maxLines is 1; maxLines 0 means no limit. The font
// starts at base's pixel size and goes down by 1 to minPixelSize, a design size scaled as text
// (or base's size when smaller).
VXTextFit vxFitText(const QString& text, const QFont& base, qreal width, int maxLines = 1, int minPixelSize = 12);

// Draws fitted lines in `rect` (lines stacked, the block centred vertically unless aligned to
// the top), each line aligned horizontally by `alignment`.
void vxDrawFittedText(QPainter& painter, const QRectF& rect, const VXTextFit& fit, Qt::Alignment alignment,
                      const QColor& colour);

// A text control that shrinks to fit, one line unless told otherwise.
class VXText : public QWidget {
    Q_OBJECT
public:
    explicit VXText(const QString& text = QString(), QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return _text; }
    // Base style: the app's family at a design pixel size and weight, scaled as text.
    void setFontSize(double pixelSize, int weight = 400);
    QFont baseFont() const;
    void setColor(const QColor& colour);
    void setMaxLines(int lines); // 1 by default; 0 = no limit
    void setAlignment(Qt::Alignment alignment);

    // What is drawn at the current width (tests and owners that measure).
    VXTextFit fit() const { return fitFor(width()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return _maxLines != 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    VXTextFit fitFor(qreal width) const;

    QString _text;
    double _pixelSize = 14;
    int _weight = 400;
    QColor _colour{0xCC, 0xCC, 0xCC};
    int _maxLines = 1;
    Qt::Alignment _alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// A text control at a design pixel size and weight, in `colour`, in at most `maxLines` lines (0: no
// limit).
VXText* vxText(const QString& text, double px, const QColor& colour, int maxLines = 1, int weight = 400);
