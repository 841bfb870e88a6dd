// The Global EQ page's logic: the opening requests, the filters' values as the page shows them,
// the drag handles' places on the graph and back, and every change the user makes (stored in the
// EQ model and written by it). Sizes are window pixels of the page, W x H (954 x 580 design points
// scaled), which the view hands it.
#pragma once

#include "Views/Global/eq/vx_global_eq_filters.h"
#include "main/vx_interactions.h"

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QStringList>

class VXConnectedDevice;
class VXGlobalEQModel;

class VXGlobalEQController : public QObject {
    Q_OBJECT
public:
    VXGlobalEQController(VXGlobalEQModel& model, const VXConnectedDevice& device, VXInteractions& interactions,
                         int retryMs = VXGlobalEQModel::kDefaultBlockRetryMs, QObject* parent = nullptr);

    // Asks for the block now and, until the processor reports an EQ value, three times more.
    void start();

    const VXGlobalEQModel& model() const { return _model; }
    // The output drop-down is left out on the QX-510.
    bool showsOutput() const;
    static QStringList outputNames();
    // The output shown: a value outside the list shows the first.
    int shownOutput() const;
    static QStringList filterNames();
    bool filterOn(int filter) const;

    // ---- the handles ---------------------------------------------------------------------------
    void setPageSize(QSizeF size) { _page = size; }
    QSizeF pageSize() const { return _page; }
    // The layer a filter's handle moves in (the cut strip or the gain area): its size.
    QSizeF layerSize(int filter) const;
    QSizeF handleSize() const;
    // The handle's place in its layer from the model: always inside the layer, also for values
    // the processor reports out of range or not at all (a NaN), which take the nearest edge or 0.
    QPointF handlePosition(int filter) const;
    // A handle's place to the filter's values: stored, and with `send` written (the frequency,
    // then for the gain filters the gain).
    void setHandlePosition(int filter, QPointF position, bool send);
    // The values a place stands for (frequency in Hz, gain in dB), clamped to 20..20000 and -20..20.
    double frequencyAt(double x) const;
    double gainAt(double y) const;

    // ---- the controls --------------------------------------------------------------------------
    void chooseOutput(int index);
    void setLevel(double value);
    void toggleSwitch();
    void toggleFilter(int filter);
    // A slider of a filter's column: 0 frequency, 1 Q, 2 gain.
    void setFilterValue(int filter, int slider, double value);
    // The reset confirmation; OK writes the reset.
    void askReset();

Q_SIGNALS:
    // What the page shows changed (not for the level, whose slider shows it by itself).
    void changed();

private:
    VXGlobalEQModel& _model;
    const VXConnectedDevice& _device;
    VXInteractions& _interactions;
    int _retryMs;
    QSizeF _page{954, 580};
};
