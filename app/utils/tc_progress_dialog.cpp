/*
 * Shows a helper's batch progress in a dialog through two shared values, one for the bar and one
 * for the status line. The helper's signals write to these values and the dialog is built on them.
 */
#include "utils/tc_progress_dialog.h"

#include "dialog/dialog_helper.h"
#include "res/VXLocalizations.h"

#include <vector>

namespace {

class KitProgressDialog final : public TcProgressDialog {
public:
    // Both values start from the helper's present figures, because its signals fire only on a
    // change.
    KitProgressDialog(TcHelper& helper, const QString& title)
        : _progress(std::make_shared<VXProgressValue>(helper.totalProgress()))
        , _status(std::make_shared<VXStatusText>(helper.progressTitle()))
    {
        _connections.push_back(QObject::connect(&helper, &TcHelper::totalProgressChanged,
                                                [progress = _progress](double v) { progress->setValue(v); }));
        _connections.push_back(QObject::connect(&helper, &TcHelper::progressTitleChanged,
                                                [status = _status](const QString& t) { status->setValue(t); }));
        _handle = DialogHelper::linearProgressDialog(_progress, _status, vxTr(title));
    }
    ~KitProgressDialog() override
    {
        // The connections name no receiver object, so without this they would last as long as the
        // helper.
        for (const auto& c : _connections)
            QObject::disconnect(c);
    }
    void close() override
    {
        if (_handle)
            _handle->close();
    }

private:
    std::shared_ptr<VXProgressValue> _progress;
    std::shared_ptr<VXStatusText> _status;
    std::vector<QMetaObject::Connection> _connections;
    VXOverlayRef _handle;
};

} // namespace

std::unique_ptr<TcProgressDialog> openTcProgressDialog(TcHelper& helper, const QString& title)
{
    return std::make_unique<KitProgressDialog>(helper, title);
}
