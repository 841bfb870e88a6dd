#include "model/PreListenerManage.h"

#include "model/VXCmdCodeAddr.h"
#include "model/VXPresetImport.h"
#include "usb_tools/VXOutbox.h"

#include <QDebug>

namespace {
// The processor's edit buffer as a patch destination.
constexpr int kEditBuffer = -1;
} // namespace

PreListenerManage::PreListenerManage(VXOperateServices operate, VXOutbox& outbox, std::function<bool()> online,
                                     QObject* parent)
    : QObject(parent), _operate(operate), _outbox(outbox), _online(std::move(online))
{
    _settle.setSingleShot(true);
    connect(&_settle, &QTimer::timeout, this, &PreListenerManage::write);
}

PreListenerManage::~PreListenerManage() = default;

void PreListenerManage::cancelListener()
{
    if (_state == State::idle) {
        // A write still on its way is ended too: taken later, it would start an audition that
        // whoever cancelled meant to end. Nothing was heard yet, so nothing goes to the processor.
        if ((_operation && _operation->isRunning()) || _settle.isActive()) {
            endWaitingWrite();
            Q_EMIT changed();
        }
        return;
    }
    _outbox.write(VXCmdCodeAddr::VX_CMD_CODE_ADDR_PRE_LISTEN_END, {});
    _state = State::idle;
    Q_EMIT changed();
}

void PreListenerManage::endWaitingWrite()
{
    _settle.stop();
    if (VXModelOperate* op = _operation) {
        _operation = nullptr;
        op->disconnect(this);
        op->stop();
        op->deleteLater();
    }
}

PreListenerManage::Start PreListenerManage::startListener(const QString& path)
{
    bool ended = false;
    if (_state != State::idle) {
        cancelListener();
        ended = true;
    }
    // A write that still waits would go on resending the old patch over the new one.
    if (_operation && _operation->isRunning())
        ended = true;
    endWaitingWrite();
    if (ended)
        Q_EMIT changed();
    if (_online && !_online())
        return Start::noNetwork;
    _path = path;
    const VXPresetImport::Classification c = VXPresetImport::classify({path});
    if (VXPresetImport::refuses(c)) {
        qDebug().noquote() << "[pre-listen] not a patch file:" << path;
        return Start::notAPatch;
    }
    if (ended && _settleMs > 0)
        _settle.start(_settleMs);
    else
        write();
    return Start::started;
}

void PreListenerManage::write()
{
    auto* op = new VXModelOperate({kEditBuffer}, VXModelOperate::kImportPatchFiles, _operate, this);
    op->setPaths({_path});
    op->setTiming(_timing);
    _operation = op;
    connect(op, &VXModelOperate::ended, this, &PreListenerManage::onEnded);
    op->startOperate();
    Q_EMIT changed();
}

void PreListenerManage::onEnded(int status)
{
    auto* op = qobject_cast<VXModelOperate*>(sender());
    if (!op || op != _operation)
        return;
    if (status == VXModelOperate::done)
        _state = State::running;
    else
        _state = State::idle;
    Q_EMIT changed();
}
