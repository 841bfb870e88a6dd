// Arbitrary bytes as a catalogue asset: loading, every lookup, the synchronised switches and the
// control descriptions must never crash, hang or read out of bounds.
#include "model/VXConnectedDevice.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "thirdTools/EventBus/global_event_bus.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

namespace {

QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "fuzz_catalogue_loader";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* instance = new QCoreApplication(argc, argv);
    return *instance;
}

void exercise(VXModelManagerCenter& center)
{
    center.setUserIRList({VXUserIR{QStringLiteral("a")}, VXUserIR{QString(120, QLatin1Char('b'))}});
    center.setToneCatchList({VXToneCatch(QStringLiteral("c")), VXToneCatch()});
    center.getModelCategotyArrayWithNone();
    for (const auto& category : center.categories()) {
        center.getAllClassifyName(category->index);
        center.getModels(category->index, QStringLiteral("All"));
        center.getModels(category->index, QStringLiteral("User IR"));
        for (const auto& model : category->models) {
            center.getAlgTime(model);
            center.getKnobNames(category->index, model->code);
            center.getModelIndex(category->index, model->code, model->classify);
            for (qsizetype k = 0; k < model->knobs.size(); ++k) {
                const auto& knob = model->knobs.at(k);
                center.getKnobIndex(category->index, model->code, knob->id);
                VXModelManagerCenter::getControlsConversionValue(knob->codeing, knob->defaultValue,
                                                                 VXModelManagerCenter::getValuePrecision(knob->step));
                center.changeSyncModelWithSyncIndex(model, static_cast<int>(k), true);
                if (knob->onChange) {
                    knob->onChange(true);
                    knob->onChange(knob->displayMax);
                }
            }
            model->getKnobWidgets(0);
            for (qsizetype k = 0; k < model->knobs.size(); ++k)
                center.changeSyncModelWithSyncIndex(model, static_cast<int>(k), false);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    app();
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    auto& center = VXModelManagerCenter::sharedInstance();
    VXCatalogueLoadRules everything;
    everything.is720 = true;
    everything.firmwareVersion = QStringLiteral("V1.3.5");
    everything.canUseToneCatch = everything.isAfterTime1 = everything.canUseCommunityAlg = true;
    VXCatalogueLoadRules older;
    older.is640 = true;
    older.firmwareVersion = QStringLiteral("V1.0.1");
    for (const auto& rules : {everything, older}) {
        center.loadCatalogueText(text, rules);
        exercise(center);
    }
    QCoreApplication::processEvents();
    VXModelManagerCenter::resetSharedInstance();
    GlobalEventBus::resetSharedInstance();
    return 0;
}
