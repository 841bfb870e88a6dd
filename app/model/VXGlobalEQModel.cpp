#include "model/VXGlobalEQModel.h"

#include "usb_tools/VXOutbox.h"
#include "usb_tools/VXReplyRouter.h"
#include "utils/sp_utils.h"

#include <QDebug>
#include <QTimer>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <tuple>

namespace {

constexpr std::array<double, VXGlobalEQModel::kFilterParamCount> kInitialParams = {
    0.0, 20.0, 0.71,             // Low Cut: on, frequency, Q
    0.0, 20.0, 0.71, 0.0,        // Low Shelf: on, frequency, Q, gain
    0.0, 100.0, 0.71, 0.0,       // Band 1
    0.0, 500.0, 0.71, 0.0,       // Band 2
    0.0, 1600.0, 0.71, 0.0,      // Band 3
    0.0, 5000.0, 0.71, 0.0,      // Band 4
    0.0, 20000.0, 0.71, 0.0,     // High Shelf
    0.0, 20000.0, 0.71,          // High Cut
};

VXMapDataEle int32Field(int64_t value) { return VXMapDataEle(4, QStringLiteral("int"), value); }

} // namespace

PreferenceUtils* VXGlobalEQModel::sPreferences = nullptr;

VXGlobalEQModel::VXGlobalEQModel(VXOutbox& outbox, VXReplyRouter& router, QObject* parent)
    : QObject(parent), _outbox(outbox), _params(kInitialParams)
{
    router.ownRange(kAddrBlock, kAddrReset, this,
                    [this](uint32_t address, const VXByteList& data) { onMessage(address, data); });
}

VXGlobalEQModel::~VXGlobalEQModel() = default;

void VXGlobalEQModel::onMessage(uint32_t address, VXByteSpan data)
{
    switch (address) {
    case kAddrBlock:
        readBlock(data);
        break;
    case kAddrSwitch:
        if (data.size() >= 4)
            setEQSwitch(static_cast<int>(CoverCharListToInt(data, 4)), false);
        break;
    case kAddrValue:
        if (data.size() >= 8)
            setEQValue(static_cast<int>(CoverCharListToInt(data, 4)), coverCharListToFloat(data.subspan(4)), false);
        break;
    case kAddrOutput:
        if (data.size() >= 4)
            setEQOutput(static_cast<int>(CoverCharListToInt(data, 4)), false);
        break;
    case kAddrReset:
        onResetReport();
        return;
    default:
        return;
    }
    Q_EMIT answered();
}

void VXGlobalEQModel::initSPreferences()
{
    if (sPreferences)
        return;
    PreferenceUtils::init();
    // PreferenceUtils is a stateless front of the one store; the handle only says it is open.
    static PreferenceUtils handle;
    sPreferences = &handle;
}

double VXGlobalEQModel::eqValue(int index) const
{
    if (index >= 0 && index < kFilterParamCount)
        return _params[static_cast<size_t>(index)];
    if (index == kLevelIndex)
        return _eqLevel;
    return 0.0;
}

bool VXGlobalEQModel::sendWrite(uint32_t address, const VXPayloadMap& payload)
{
    if (!_outbox.write(address, payload)) {
        qWarning().noquote() << QStringLiteral("VXGlobalEQModel: no processor connected; the write of 0x%1 is dropped")
                                    .arg(address, 0, 16);
        return false;
    }
    return true;
}

void VXGlobalEQModel::setEQValue(int index, double value, bool send)
{
    double* field = index >= 0 && index < kFilterParamCount ? &_params[static_cast<size_t>(index)]
        : index == kLevelIndex                               ? &_eqLevel
                                                             : nullptr;
    if (!field)
        return;
    // A report of the value held (the echo of the page's own write) announces nothing.
    const bool same = *field == value || (std::isnan(*field) && std::isnan(value));
    *field = value;
    if (!send && same)
        return;
    if (send)
        sendWrite(kAddrValue, VXPayloadMap { { QStringLiteral("index"), int32Field(index) },
                                  { QStringLiteral("value"), VXMapDataEle(4, QStringLiteral("float"), value) } });
    if (!_quiet)
        Q_EMIT valueChanged(index);
}

void VXGlobalEQModel::setEQSwitch(int value, bool send)
{
    if (!send && value == _eqSwitch)
        return;
    _eqSwitch = value;
    if (send)
        sendWrite(kAddrSwitch, VXPayloadMap { { QStringLiteral("value"), int32Field(value) } });
    if (!_quiet)
        Q_EMIT switchChanged(value);
}

void VXGlobalEQModel::setEQOutput(int value, bool send)
{
    if (!send && value == _eqOutput)
        return;
    _eqOutput = value;
    if (send)
        sendWrite(kAddrOutput, VXPayloadMap { { QStringLiteral("value"), int32Field(value) } });
    if (!_quiet)
        Q_EMIT outputChanged(value);
}

void VXGlobalEQModel::reset()
{
    writeReset(VXPayloadMap());
}

bool VXGlobalEQModel::resetToDefaults()
{
    if (!writeReset(VXPayloadMap { { QStringLiteral("value"), int32Field(0) } }))
        return false;
    return requestBlock();
}

bool VXGlobalEQModel::requestBlock() { return _outbox.request(kAddrBlock); }

void VXGlobalEQModel::requestBlockUntilAnswered(int intervalMs)
{
    // One run of tries per opening of the page, each with its own count: an answer to any of them
    // ends them all at their next tick.
    auto* timer = new QTimer(this);
    timer->setInterval(intervalMs);
    auto answeredFlag = std::make_shared<bool>(false);
    auto tries = std::make_shared<int>(1);
    connect(this, &VXGlobalEQModel::answered, timer, [answeredFlag] { *answeredFlag = true; });
    connect(timer, &QTimer::timeout, this, [this, timer, answeredFlag, tries] {
        if (*answeredFlag || *tries >= kBlockTries) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        ++*tries;
        requestBlock();
    });
    requestBlock();
    timer->start();
}

bool VXGlobalEQModel::writeReset(const VXPayloadMap& payload)
{
    if (!sendWrite(kAddrReset, payload))
        return false;
    dropExpiredResets();
    _ownResets.push_back(std::chrono::steady_clock::now());
    return true;
}

void VXGlobalEQModel::dropExpiredResets()
{
    const auto now = std::chrono::steady_clock::now();
    while (!_ownResets.empty() && now - _ownResets.front() > _echoWindow)
        _ownResets.pop_front();
}

bool VXGlobalEQModel::onResetReport()
{
    dropExpiredResets();
    bool answered = false;
    if (!_ownResets.empty()) {
        // The echo of our own write: answering it would start the loop.
        _ownResets.pop_front();
    } else {
        reset();
        // The processor went back to its own starting values, which the model does not know:
        // what it holds now is read.
        requestBlock();
        answered = true;
    }
    Q_EMIT resetReported(answered);
    return answered;
}

bool VXGlobalEQModel::readBlock(VXByteSpan payload)
{
    const size_t n = payload.size() / 4;
    if (n == 0)
        return false;
    const std::vector<double> floats = coverCharListToFloatList(payload, static_cast<int>(n));
    std::optional<int> output;
    if (n >= 2) {
        // A whole-number part outside the int range (or no number at all) cannot be an output:
        // that one value is skipped, the rest of the block is good.
        const double last = std::trunc(floats.back());
        if (std::isfinite(last) && last >= std::numeric_limits<int>::min() && last <= std::numeric_limits<int>::max())
            output = static_cast<int>(last);
        else
            qWarning() << "VXGlobalEQModel: the EQ block's output" << floats.back() << "is no output; skipped";
    }
    const auto before = std::make_tuple(_eqSwitch, _eqOutput, _eqLevel, _params);
    _quiet = true;
    setEQSwitch(floats[0] == 1.0 ? 1 : 0, false);
    for (size_t i = 1; i + 1 < n; ++i)
        setEQValue(static_cast<int>(i - 1), floats[i], false);
    if (output)
        setEQOutput(*output, false);
    _quiet = false;
    if (std::make_tuple(_eqSwitch, _eqOutput, _eqLevel, _params) != before)
        Q_EMIT blockChanged();
    return true;
}
