/*
 * Maps the EQ model's parameters to handle places and back, and turns the user's input into model
 * writes. The model's signals are funnelled into one changed() signal, on which the page reads its
 * values from the model again. The page size is the scale of both mapping directions, so it has to
 * be set anew at every relayout before places are read. A drag stores values with send false and
 * repeats the last ones with send true on release.
 */
#include "Views/Global/eq/vx_global_eq_controller.h"

#include "model/VXConnectedDevice.h"
#include "model/VXGlobalEQModel.h"
#include "res/VXLocalizations.h"
#include "vx_components_package/vx_size.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {
// A number for placing things: anything that is not finite counts as 0.
double finiteOr0(double v) { return std::isfinite(v) ? v : 0.0; }
} // namespace

VXGlobalEQController::VXGlobalEQController(VXGlobalEQModel& model, const VXConnectedDevice& device,
                                           VXInteractions& interactions, int retryMs, QObject* parent)
    : QObject(parent), _model(model), _device(device), _interactions(interactions), _retryMs(retryMs)
{
    connect(&_model, &VXGlobalEQModel::valueChanged, this, [this](int index) {
        if (index != VXGlobalEQModel::kLevelIndex)
            Q_EMIT changed();
    });
    connect(&_model, &VXGlobalEQModel::switchChanged, this, &VXGlobalEQController::changed);
    connect(&_model, &VXGlobalEQModel::outputChanged, this, &VXGlobalEQController::changed);
    connect(&_model, &VXGlobalEQModel::blockChanged, this, &VXGlobalEQController::changed);
}

void VXGlobalEQController::start() { _model.requestBlockUntilAnswered(_retryMs); }

bool VXGlobalEQController::showsOutput() const { return _device.model() != VXDeviceModel::qx510; }

// The position in this list is the value chooseOutput() stores and shownOutput() returns, so the
// order is part of the model's meaning.
QStringList VXGlobalEQController::outputNames()
{
    return {vxTr(QStringLiteral("Unbalanced Output")), vxTr(QStringLiteral("Balanced Output")),
            vxTr(QStringLiteral("All Outputs"))};
}

int VXGlobalEQController::shownOutput() const
{
    const int v = _model.eqOutput();
    return v >= 0 && v <= 2 ? v : 0;
}

QStringList VXGlobalEQController::filterNames()
{
    QStringList out;
    for (const VXEQFilter& f : vxEQFilters())
        out << vxTr(QString::fromUtf8(f.name));
    return out;
}

bool VXGlobalEQController::filterOn(int filter) const
{
    return filter >= 0 && filter < kEQFilterCount && vxEQFilterOn(_model.params(), vxEQFilters()[size_t(filter)]);
}

QSizeF VXGlobalEQController::handleSize() const { return {VXSize::sp(20), VXSize::sp(20)}; }

QSizeF VXGlobalEQController::layerSize(int filter) const
{
    // VXGlobalEQ::layoutPage() sizes the real layers with the same fractions; if the two differ,
    // the clamp in handlePosition() no longer fits the layer on screen.
    const double w = 0.935 * _page.width();
    if (vxEQFilters()[size_t(std::clamp(filter, 0, kEQFilterCount - 1))].isCut())
        return {w, VXSize::sp(20)};
    return {w, 0.36 * _page.height()};
}

QPointF VXGlobalEQController::handlePosition(int filter) const
{
    const VXEQFilter& f = vxEQFilters()[size_t(std::clamp(filter, 0, kEQFilterCount - 1))];
    const double freq = _model.eqValue(f.freqParam);
    // Three decades from 20 Hz spread over 0.915 of the width: at width 954, 200 Hz gives
    // log10(10) / 3 * 872.91 = 291. Zero, negative or NaN frequencies skip the logarithm and land
    // at 0.
    double x = std::isfinite(freq) && freq > 0 ? std::log10(freq / 20.0) / 3.0 * (0.915 * _page.width()) : 0.0;
    double y = 0.0;
    if (!f.isCut()) {
        const double v = 0.325 * _page.height();
        // +20 dB is the top, -20 dB the bottom: at height 580, v is 188.5 and 0 dB gives y =
        // 94.25.
        y = v - (finiteOr0(_model.eqValue(f.gainParam)) + 20.0) / 40.0 * v;
    }
    const QSizeF layer = layerSize(filter), handle = handleSize();
    x = std::clamp(finiteOr0(x), 0.0, std::max(0.0, layer.width() - handle.width()));
    y = std::clamp(finiteOr0(y), 0.0, std::max(0.0, layer.height() - handle.height()));
    return {x, y};
}

// Inverse of the x mapping in handlePosition(), so the factor 0.915 must change in both. With a
// page width of 0 the result still ends at 20 Hz through finiteOr0() and the clamp.
double VXGlobalEQController::frequencyAt(double x) const
{
    const double f = 20.0 * std::pow(10.0, 3.0 * x / (0.915 * _page.width()));
    return std::clamp(finiteOr0(f), 20.0, 20000.0);
}

double VXGlobalEQController::gainAt(double y) const
{
    const double g = 20.0 - y / (0.325 * _page.height()) * 40.0;
    return std::clamp(finiteOr0(g), -20.0, 20.0);
}

void VXGlobalEQController::setHandlePosition(int filter, QPointF position, bool send)
{
    if (filter < 0 || filter >= kEQFilterCount)
        return;
    const VXEQFilter& f = vxEQFilters()[size_t(filter)];
    _model.setEQValue(f.freqParam, frequencyAt(position.x()), send);
    // A cut filter's gainParam is -1, which must not reach the model as an index.
    if (!f.isCut())
        _model.setEQValue(f.gainParam, gainAt(position.y()), send);
}

void VXGlobalEQController::chooseOutput(int index)
{
    if (index >= 0 && index <= 2)
        _model.setEQOutput(index, true);
}

void VXGlobalEQController::setLevel(double value)
{
    _model.setEQValue(VXGlobalEQModel::kLevelIndex, std::clamp(value, 0.0, 100.0), true);
}

void VXGlobalEQController::toggleSwitch() { _model.setEQSwitch(_model.eqSwitch() == 1 ? 0 : 1, true); }

void VXGlobalEQController::toggleFilter(int filter)
{
    if (filter < 0 || filter >= kEQFilterCount)
        return;
    // filterOn() accepts exactly 1.0, so a stored 0.5 counts as off and the toggle writes 1.0.
    _model.setEQValue(vxEQFilters()[size_t(filter)].onParam, filterOn(filter) ? 0.0 : 1.0, true);
}

void VXGlobalEQController::setFilterValue(int filter, int slider, double value)
{
    if (filter < 0 || filter >= kEQFilterCount)
        return;
    const VXEQFilter& f = vxEQFilters()[size_t(filter)];
    switch (slider) {
    case 0: _model.setEQValue(f.freqParam, std::clamp(value, 20.0, 20000.0), true); break;
    case 1: _model.setEQValue(f.qParam, std::clamp(value, 0.1, 10.0), true); break;
    case 2:
        if (!f.isCut())
            _model.setEQValue(f.gainParam, std::clamp(value, -20.0, 20.0), true);
        break;
    default: break;
    }
}

void VXGlobalEQController::askReset()
{
    VXConfirmation c;
    c.title = vxTr(QStringLiteral("Global EQ"));
    c.text = vxTr(QStringLiteral("Do you need to reset the Global EQ parameters to a defaul state?"));
    QPointer<VXGlobalEQController> self(this);
    VXGlobalEQModel* model = &_model;
    // Holds the model and not the controller, so confirming still works after the controller is
    // gone; the model has to outlive the open prompt.
    c.onConfirm = [model] { model->resetToDefaults(); };
    _interactions.confirm(std::move(c));
}
