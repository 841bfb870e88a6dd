// One result card of a browse list (a shared patch or capture), painted, with its controls: a tap
// on the card opens the item's web page; the share cell copies its link; the like cell likes or
// unlikes; the download button downloads (a painted spinner stands in while it runs); in the
// user's own uploads a Delete box asks and deletes. Every action goes to the list's controller.
#pragma once

#include "Widgets/vx_spinner.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

class CloudListController;
class FilterControl;

class CloudCardView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeight = 110;

    enum class Spot { none, card, share, like, download, remove };

    CloudCardView(CloudListController& list, const FilterControl& filters, int row, QWidget* parent = nullptr);

    int row() const { return _row; }
    // Where each control lies now (tests tap them).
    QRectF spotRect(Spot spot) const;
    bool isDownloadShown() const;
    VXSpinner* spinner() const { return _spinner; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    Spot spotAt(const QPointF& point) const;
    void refreshDownloading();
    void paintChip(QPainter& p, QRectF& at, const QString& text, const QColor& fill, const QColor& ink, double right);

    CloudListController& _list;
    const FilterControl& _filters;
    int _row;
    Spot _pressed = Spot::none;
    QPointer<VXSpinner> _spinner;
};
