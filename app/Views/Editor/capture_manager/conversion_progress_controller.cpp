#include "Views/Editor/capture_manager/conversion_progress_controller.h"

#include "res/VXLocalizations.h"
#include "utils/tc_helper.h"

ConversionProgressController::ConversionProgressController(TcHelper& helper, VXInteractions& interactions,
                                                           QObject* parent)
    : QObject(parent), _helper(helper), _interactions(interactions)
{
    connect(&helper, &TcHelper::batchStarted, this, &ConversionProgressController::open);
    connect(&helper, &TcHelper::batchEnded, this, &ConversionProgressController::close);
    connect(&helper, &TcHelper::totalProgressChanged, this, [this](double v) {
        if (_dialog)
            _dialog->setValue(v);
    });
    connect(&helper, &TcHelper::progressTitleChanged, this, [this](const QString& t) {
        if (_dialog)
            _dialog->setStatus(t);
    });
    if (helper.inBatch())
        open();
}

ConversionProgressController::~ConversionProgressController() { close(); }

void ConversionProgressController::open()
{
    if (dialog())
        return;
    _dialog = _interactions.progress(vxTr(QStringLiteral("Converting")));
    _dialog->setValue(_helper.totalProgress());
    _dialog->setStatus(_helper.progressTitle());
}

void ConversionProgressController::close()
{
    if (auto d = std::move(_dialog))
        d->close();
}
