// The patch list's controllers on a fresh composition root whose outbox records what leaves: 300
// named rows ("Patch 1" ... with processor numbers 1000 + i), a current patch, the interactions
// port's recording stand-in, the editor session the root view runs beside the list (it opens the
// step gate after each patch answer, here 20 ms later), and helpers that hand the processor's
// acknowledgements and answers to the router as the device link would.
#pragma once

#include "control/ControlFixture.h"

#include "support/QtTestHelpers.h"
#include "support/RecordingInteractions.h"

#include "Views/Editor/editor_session.h"
#include "Views/Editor/effect_chain/effect_chain_provider.h"
#include "Views/Editor/preset_list_controller/preset_list_source_controller.h"
#include "Views/Editor/preset_list_controller/vx_preset_list_operations.h"
#include "Views/Editor/preset_list_controller/vx_preset_list_state.h"
#include "model/VXDeviceSession.h"
#include "thirdTools/EventBus/vx_events.h"

#include <QTest>

#include <memory>
#include <ostream>

// Failures name texts as texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

class PatchListTest : public ControlTest {
protected:
    using Kind = vxtest::RecordingInteractions::Kind;

    void SetUp() override
    {
        ControlTest::SetUp();
        c().setPatchRequestDelayMs(5);
        loadPatch();
        lib().setPresetList(rows());
        source = std::make_unique<PresetListSourceController>(lib(), c(), interactions, root->eventBus());
        source->setTiming({30, 200});
        chain = std::make_unique<EffectChainProvider>(c(), root->eventBus());
        session = std::make_unique<VXEditorSession>(VXEditorSessionServices{
            c(), *chain, *source, root->deviceSession(), root->userIRs(), root->globalSettings(), lib(),
            root->captures(), root->eventBus()});
        session->setTiming({500, 50, 500, 20});
        state = std::make_unique<VXPresetListState>(*source, lib(), c(), root->connectedDevice());
        state->setTiming({100, 20});
        operations = std::make_unique<VXPresetListOperations>(*source, *state, services(), c(), interactions);
        VXPresetListOperations::Timing t;
        t.importStartMs = 5;
        t.pasteRefreshMs = 5;
        t.operate.itemTimeoutMs = 60;
        t.exportAnswer.answerTimeoutMs = 200;
        t.captureResendMs = 60;
        operations->setTiming(t);
        texts = root->eventBus().subscribe<TextEvent>([this](const TextEvent& e) { changePatches += e.text == "ChangePatch"; });
        sent.clear();
    }
    void TearDown() override
    {
        texts.cancel();
        operations.reset();
        state.reset();
        session.reset();
        chain.reset();
        source.reset();
        ControlTest::TearDown();
    }

    VXOperateServices services()
    {
        return VXOperateServices{lib(), root->captures(), root->userIRs(), root->presetLinks(), root->deviceSession(),
                                 root->connectedDevice()};
    }

    static QList<VXPresetListModel> rows()
    {
        QList<VXPresetListModel> list;
        for (int i = 0; i < 300; ++i) {
            VXPresetListModel row;
            row.name = QStringLiteral("Patch %1").arg(i + 1);
            row.presetId = 1000 + i;
            list.append(row);
        }
        return list;
    }
    void nameRow(int i, const QString& name, const QString& style = {})
    {
        const auto& row = lib().presetList()[i];
        lib().setRowTexts(i, name, style, row.author, row.info);
    }

    // The processor's acknowledgement [address][result][item] (item < -1000: the 8-byte form).
    void ack(uint32_t address, int result, int item = -10000)
    {
        VXByteList bytes = concat({coverIntToList4(address), coverIntToList4(result)});
        if (item > -1000)
            bytes = concat({bytes, coverIntToList4(item)});
        router().analysisData(0x6000000, bytes);
    }
    // The processor's answer with a patch (it becomes the current patch), as the router hands it.
    void patchArrives(int index)
    {
        VXModelPreset p(*c().curretPreset());
        p.presetInfo.name = lib().presetList()[index].name;
        router().analysisData(0x1000000, concat({coverIntToList4(index), p.getStreamBytes()}));
    }
    void setModified(bool modified) { c().setPresetStar(modified ? 1 : 0); }

    std::vector<SentMessage> sentTo(uint32_t address) const
    {
        std::vector<SentMessage> out;
        for (const auto& m : sent)
            if (m.address == address)
                out.push_back(m);
        return out;
    }
    // What left, without the scene read the current patch makes on its own after each patch
    // answer.
    std::vector<SentMessage> listSends() const
    {
        std::vector<SentMessage> out;
        for (const auto& m : sent)
            if (m.address != 0x3000001)
                out.push_back(m);
        return out;
    }
    static VXByteList le4(int v) { return coverIntToList4(v); }
    static VXByteList text(const char* s, size_t width)
    {
        VXByteList out(width, 0);
        for (size_t i = 0; i < width && s[i]; ++i)
            out[i] = uint8_t(s[i]);
        return out;
    }

    vxtest::RecordingInteractions interactions;
    std::unique_ptr<PresetListSourceController> source;
    std::unique_ptr<EffectChainProvider> chain;
    std::unique_ptr<VXEditorSession> session;
    std::unique_ptr<VXPresetListState> state;
    std::unique_ptr<VXPresetListOperations> operations;
    EventSubscription texts;
    int changePatches = 0;
};
