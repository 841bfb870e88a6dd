// The editor's controllers over the app's own catalogue (the built-in asset) and a 12-slot patch
// whose slot k holds the first model of category k, with a recording sender, and the chain state
// the app's root view would own (made per test over the test's root).
#pragma once

#include "control/ControlFixture.h"

#include "Views/Editor/editor_session.h"
#include "Views/Editor/effect_chain/effect_chain_provider.h"
#include "Views/Editor/preset_list_controller/preset_list_source_controller.h"
#include "model/VXAppModel.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "support/QtTestHelpers.h"
#include "support/RecordingInteractions.h"

#include "utils/source_dir.h"

#include <QFile>

#include <functional>

namespace vxtest {

// The first model code of categories 0..11 in the built-in catalogue.
inline int64_t firstModelOf(int category) { return category == 7 ? 0xA000000 : 0x3000001 + int64_t(category) * 0x1000000; }

// Little-endian fields of the processor's reports.
inline VXByteList le16(int v) { return {uint8_t(v), uint8_t(v >> 8)}; }
inline VXByteList le32(int v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

inline void loadBuiltInCatalogue()
{
    QFile f(QString::fromUtf8(vxSourceDir()) + QStringLiteral("/assets/data/v1.0.7_alg_data.json"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    auto& catalogue = VXAppModel::current().catalogue();
    ASSERT_TRUE(catalogue.loadCatalogueText(f.readAll(), catalogue.currentLoadRules()).ok);
}

} // namespace vxtest

class EditorTest : public ControlTest {
protected:
    bool useFakeCatalogue() const override { return false; } // the app's catalogue

    void SetUp() override
    {
        ControlTest::SetUp();
        vxtest::loadBuiltInCatalogue();
        chainState = std::make_unique<EffectChainProvider>(c(), root->eventBus());
        patchListState = std::make_unique<PresetListSourceController>(lib(), c(), interactions, root->eventBus());
        vxtest::drainPosted();
    }
    void TearDown() override
    {
        session.reset();
        patchListState.reset();
        chainState.reset();
        ControlTest::TearDown();
    }

public:
    EffectChainProvider& chain() { return *chainState; }
    // The patch list's controller the root view owns beside the chain state.
    PresetListSourceController& patchList() { return *patchListState; }

protected:

    // The editor session over this test's root and chain state, as the app's root view makes it.
    VXEditorSession& startSession(VXEditorSession::Timing timing = {})
    {
        session = std::make_unique<VXEditorSession>(VXEditorSessionServices{
            c(), chain(), patchList(), root->deviceSession(), root->userIRs(),
            root->globalSettings(), lib(), root->captures(), root->eventBus()});
        session->setTiming(timing);
        return *session;
    }

    // Slot k holds the first model of category k, switched on in scene 0; chain order 0..11.
    // `tweak` shapes it before it becomes the current patch.
    std::shared_ptr<VXModelPreset> loadEditorPatch(const std::function<void(VXModelPreset&)>& tweak = {})
    {
        auto p = makePatch();
        for (int k = 0; k < K; ++k) {
            p->slot.mod[k] = k;
            p->slot.alg[k] = int(vxtest::firstModelOf(k));
        }
        if (tweak)
            tweak(*p);
        c().setCurretPreset(p);
        return p;
    }
    // The split and mix node addresses as the processor reports them: stored in the current patch,
    // nothing written.
    void placeNodes(int split, int mix)
    {
        const VXModelPresetControl::SendingOff quiet(c());
        c().setSplitNodeAddr(split);
        c().setMixNodeAddr(mix);
    }
    void drain() { vxtest::drainPosted(); }
    // The processor reports that slot `slot` holds another model (or none: category and code -1):
    // its slot-model message through the router, as the link hands it over.
    void reportSlotModel(int slot, int category, int64_t code)
    {
        const auto c32 = uint32_t(code);
        router().analysisData(0x1040002, VXByteList{uint8_t(slot), uint8_t(category), uint8_t(c32), uint8_t(c32 >> 8),
                                                    uint8_t(c32 >> 16), uint8_t(c32 >> 24),
                                                    uint8_t(category < 0 ? 0 : 1)});
    }

    std::unique_ptr<EffectChainProvider> chainState;
    std::unique_ptr<PresetListSourceController> patchListState;
    std::unique_ptr<VXEditorSession> session;
    // What the controllers under test put in front of the user.
    vxtest::RecordingInteractions interactions;
    using Shown = vxtest::RecordingInteractions::Kind;
};
