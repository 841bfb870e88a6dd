// The editor's controllers over the app's own catalogue (the built-in asset) and a 12-slot patch
// whose slot k holds the first model of category k, with a recording sender.
#pragma once

#include "control/ControlFixture.h"

#include "Views/Editor/editor_session.h"
#include "Views/Editor/effect_chain/effect_chain_provider.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "support/QtTestHelpers.h"
#include "support/RecordingInteractions.h"

#include "utils/source_dir.h"

#include <QFile>

namespace vxtest {

// The first model code of categories 0..11 in the built-in catalogue.
inline int64_t firstModelOf(int category) { return category == 7 ? 0xA000000 : 0x3000001 + int64_t(category) * 0x1000000; }

inline void loadBuiltInCatalogue()
{
    QFile f(QString::fromUtf8(vxSourceDir()) + QStringLiteral("/assets/data/v1.0.7_alg_data.json"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    auto& catalogue = VXModelManagerCenter::sharedInstance();
    ASSERT_TRUE(catalogue.loadCatalogueText(f.readAll(), catalogue.currentLoadRules()).ok);
}

} // namespace vxtest

class EditorTest : public ControlTest {
protected:
    bool useFakeCatalogue() const override { return false; } // the app's catalogue

    void SetUp() override
    {
        EffectChainProvider::resetSharedInstance();
        VXEditorSession::resetSharedInstance();
        ControlTest::SetUp();
        vxtest::loadBuiltInCatalogue();
        vxtest::drainPosted();
    }
    void TearDown() override
    {
        VXEditorSession::resetSharedInstance();
        EffectChainProvider::resetSharedInstance();
        ControlTest::TearDown();
    }

    // Slot k holds the first model of category k, switched on in scene 0; chain order 0..11.
    std::shared_ptr<VXModelPreset> loadEditorPatch()
    {
        auto p = loadPatch();
        for (int k = 0; k < K; ++k) {
            p->slot.mod[k] = k;
            p->slot.alg[k] = int(vxtest::firstModelOf(k));
        }
        return p;
    }
    void drain() { vxtest::drainPosted(); }

    // What the controllers under test put in front of the user.
    vxtest::RecordingInteractions interactions;
    using Shown = vxtest::RecordingInteractions::Kind;
};
