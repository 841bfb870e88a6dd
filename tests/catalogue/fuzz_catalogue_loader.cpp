// Arbitrary bytes as a catalogue asset: loading, every lookup, the synchronised switches and the
// controls of a slot holding each model must never crash, hang or read out of bounds.
#include "model/VXAppModel.h"
#include "support/CurrentPatchFixture.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXModelPresetControl.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

namespace {

// Qt allows one application object per process, while the fuzzer calls its entry point many times,
// so the object is built on first use and kept. QCoreApplication refers to argc and argv for as
// long as it lives, which is why they are static too.
QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "fuzz_catalogue_loader";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* instance = new QCoreApplication(argc, argv);
    return *instance;
}

// Results are ignored, since finishing without a crash is the check. The indices, codes and ids
// passed on come from the loaded text, so the lookups meet whatever values the input held.
void exercise(VXAppModel& root)
{
    VXModelManagerCenter& center = root.catalogue();
    // Names of 1 and 120 characters, and below a named capture beside a default-built one, vary
    // what the model lists must merge.
    const QList<VXUserIR> irs = {VXUserIR{QStringLiteral("a")}, VXUserIR{QString(120, QLatin1Char('b'))}};
    const QList<VXToneCatch> captures = {VXToneCatch(QStringLiteral("c")), VXToneCatch()};
    center.getModelCategotyArrayWithNone();
    // Each model goes into slot 0 of a patch, whose controls are built and turned.
    auto patch = vxtest::blankPatch();
    auto& current = root.currentPatch();
    current.setCurretPreset(patch);
    for (const auto& category : center.categories()) {
        center.getAllClassifyName(category->index);
        center.getModels(category->index, QStringLiteral("All"), irs, captures);
        center.getModels(category->index, QStringLiteral("User IR"), irs, captures);
        for (const auto& model : category->models) {
            center.getAlgTime(model);
            center.getKnobNames(category->index, model->code);
            center.getModelIndex(category->index, model->code, model->classify);
            for (qsizetype k = 0; k < model->knobs.size(); ++k) {
                const auto& knob = model->knobs.at(k);
                center.getKnobIndex(category->index, model->code, knob->id);
                VXModelManagerCenter::getControlsConversionValue(knob->codeing, knob->defaultValue,
                                                                 VXModelManagerCenter::getValuePrecision(knob->step));
            }
            // Replaces the model left in slot 0, so the controls below belong to this one. Their
            // list is built once per model, and later callbacks run after earlier ones may have
            // changed the slot.
            vxtest::placeModel(*patch, 0, category->index, *model);
            for (const VXKnobControl& c : current.knobControls(0)) {
                // A control sets just the callbacks that suit its kind, so each is tested before
                // it is called.
                if (c.changeSwitch) {
                    c.changeSwitch(true);
                    c.changeSwitch(false);
                }
                if (c.changeValue)
                    c.changeValue(c.displayMax);
                if (c.chooseText && !c.items.isEmpty())
                    c.chooseText(c.items.last());
            }
            // Reads the slot back after all its controls have been moved.
            current.slotModel(0);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    app();
    // Copies the input, because the fuzzer owns the buffer.
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    VXAppModel root;
    auto& center = root.catalogue();
    VXCatalogueLoadRules everything;
    everything.is720 = true;
    everything.firmwareVersion = QStringLiteral("V1.3.5");
    everything.canUseToneCatch = everything.isAfterTime1 = everything.canUseCommunityAlg = true;
    VXCatalogueLoadRules older;
    older.is640 = true;
    older.firmwareVersion = QStringLiteral("V1.0.1");
    // Both rule sets run on the same root, so the second load also has to replace a catalogue
    // whose models have been used in a patch.
    for (const auto& rules : {everything, older}) {
        center.loadCatalogueText(text, rules);
        exercise(root);
    }
    // Delivers queued events while the root they may refer to is still alive.
    QCoreApplication::processEvents();
    return 0;
}
