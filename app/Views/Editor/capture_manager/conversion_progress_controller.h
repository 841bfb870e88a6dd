// The model conversion's progress as the capture screens show it: the port's progress dialog
// titled "Converting", opened when the conversion helper starts a batch (or at once when one is
// running), its bar and status line following the batch, closed when the batch ends. A conversion
// that cannot start closes the dialog and says why in an error toast (once a batch: the files
// after it meet the same cause).
#pragma once

#include "main/vx_interactions.h"

#include <QObject>


class TcHelper;

class ConversionProgressController : public QObject {
    Q_OBJECT
public:
    ConversionProgressController(TcHelper& helper, VXInteractions& interactions, QObject* parent = nullptr);
    // A dialog still open goes with its screen.
    ~ConversionProgressController() override;

    // The open dialog, or null.
    VXProgressRef dialog() const { return _dialog && _dialog->isOpen() ? _dialog : nullptr; }

private:
    void open();
    void close();
    void refuse(int why);

    TcHelper& _helper;
    VXInteractions& _interactions;
    VXProgressRef _dialog;
    bool _told = false;
};
