/*
 * Follows the conversion helper's signals and mirrors them in one progress dialog. A batch start
 * opens the dialog, progress and title changes go to it while it is held, and the batch end or a
 * refusal closes it. A flag, cleared at each batch start, limits the error toasts.
 */
#include "Views/Editor/capture_manager/conversion_progress_controller.h"

#include "res/VXLocalizations.h"
#include "utils/tc_helper.h"

ConversionProgressController::ConversionProgressController(TcHelper& helper, VXInteractions& interactions,
                                                           QObject* parent)
    : QObject(parent), _helper(helper), _interactions(interactions)
{
    connect(&helper, &TcHelper::batchStarted, this, [this] {
        _told = false;
        open();
    });
    connect(&helper, &TcHelper::notStarted, this, [this](TcHelper::NotStarted why) { refuse(int(why)); });
    connect(&helper, &TcHelper::batchEnded, this, &ConversionProgressController::close);
    connect(&helper, &TcHelper::totalProgressChanged, this, [this](double v) {
        if (_dialog)
            _dialog->setValue(v);
    });
    connect(&helper, &TcHelper::progressTitleChanged, this, [this](const QString& t) {
        if (_dialog)
            _dialog->setStatus(t);
    });
    // A batch already running sent its start signal before the connections above existed.
    if (helper.inBatch())
        open();
}

ConversionProgressController::~ConversionProgressController() { close(); }

void ConversionProgressController::open()
{
    // dialog() is also null for a dialog that has been closed meanwhile, so a new one can open.
    if (dialog())
        return;
    _dialog = _interactions.progress(vxTr(QStringLiteral("Converting")));
    // The helper may already be part way through, so the dialog starts from its current state.
    _dialog->setValue(_helper.totalProgress());
    _dialog->setStatus(_helper.progressTitle());
}

void ConversionProgressController::close()
{
    if (auto d = std::move(_dialog))
        d->close();
}

void ConversionProgressController::refuse(int why)
{
    close();
    // Further refusals stay silent until the next batchStarted.
    if (_told)
        return;
    _told = true;
    QString text;
    switch (TcHelper::NotStarted(why)) {
    case TcHelper::NotStarted::noProcessor:
        text = QStringLiteral("The device is not connected. The model file cannot be converted.");
        break;
    case TcHelper::NotStarted::noTestSignal:
        text = QStringLiteral("The conversion's test signal is missing. The model file cannot be converted.");
        break;
    case TcHelper::NotStarted::refused:
        text = QStringLiteral("The device did not start the conversion. Please try again.");
        break;
    }
    _interactions.toast(vxTr(text), VXToastKind::error);
}
