/*
 * Keeps the state of the handles for things shown to the user, and gives the port's optional
 * requests a default answer. close() runs the closer and then markClosed(), where the state
 * changes and closed() is emitted.
 */
#include "main/vx_interactions.h"

VXInteraction::VXInteraction(QObject* parent) : QObject(parent) {}

VXInteraction::~VXInteraction() = default;

void VXInteraction::close()
{
    if (!_open)
        return;
    // The closer runs once; whatever it does, the handle is closed afterwards.
    if (auto closer = std::move(_closer))
        closer();
    // Does nothing if the closer has already called markClosed() itself.
    markClosed();
}

void VXInteraction::setCloser(std::function<void()> closer) { _closer = std::move(closer); }

void VXInteraction::markClosed()
{
    if (!_open)
        return;
    // Cleared before the signal, so a slot that calls close() again returns at once.
    _open = false;
    _closer = nullptr;
    Q_EMIT closed();
}

void VXProgressInteraction::setValue(double value)
{
    if (value == _value)
        return;
    _value = value;
    Q_EMIT valueChanged(value);
}

void VXProgressInteraction::setStatus(const QString& status)
{
    if (status == _status)
        return;
    _status = status;
    Q_EMIT statusChanged(status);
}

namespace {
VXInteractionRef closedHandle()
{
    // Closed before a caller can connect, so closed() goes unheard; isOpen() tells instead.
    auto handle = std::make_shared<VXInteraction>();
    handle->markClosed();
    return handle;
}
} // namespace

VXInteractionRef VXInteractions::choose(VXChoice) { return closedHandle(); }
VXInteractionRef VXInteractions::importDestinations(VXImportDestinations) { return closedHandle(); }
VXInteractionRef VXInteractions::captureImport(VXCaptureImport) { return closedHandle(); }
VXInteractionRef VXInteractions::saveAs(VXPatchSaveAs) { return closedHandle(); }
VXInteractionRef VXInteractions::saveTemplate(VXTemplateSave) { return closedHandle(); }
VXInteractionRef VXInteractions::pick(VXFilePick request)
{
    // Runs before the caller has the handle.
    if (request.onPicked)
        request.onPicked({});
    return closedHandle();
}
