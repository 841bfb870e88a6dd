// Indices from a caller or the processor outside their list end the operation: no change to the
// patch or the list, nothing sent, no access outside a list (the sanitizer run watches that).
#include "ControlFixture.h"

#include <cmath>
#include <functional>

// Runs a table of edits, each with an index or value its target cannot take, against a freshly set
// up patch and patch list, then compares the whole patch, the whole list, the current index and
// the sent messages with what they were before. Comparing whole objects also catches a write that
// lands in some other slot or scene. The second test asks the getters the same kind of question
// and fixes the fallback each one returns, since callers have to tell "nothing there" from a real
// value.
TEST_F(ControlTest, OutOfRangeIndicesChangeNothing)
{
    struct Row {
        const char* name;
        // Gets the controller as its argument. The rows about the patch list, user IRs and
        // captures leave the argument unnamed and reach their object through the fixture they
        // capture.
        std::function<void(VXModelPresetControl&)> edit;
    };
    // Many rows take the first value past the end, such as slot 12, parameter 25, scene 5 or patch
    // 300, or -1 on the other side, because a comparison off by one shows up there first. The raw
    // index 5 * 12 * 25 = 1500 is one past the last of 1500 values. Two paste rows part the
    // checks: slot 40 comes with a full set of 25 parameters, and slot 1 is valid but gets only 3.
    const std::vector<Row> rows = {
        {"knob at an empty position", [](auto& c) { c.setSelectModelIndex(12); c.algKnobChangeValue(0, 1.0); }},
        {"knob parameter 25", [](auto& c) { c.setSelectModelIndex(0); c.algKnobChangeValue(25, 1.0); }},
        {"knob parameter -1", [](auto& c) { c.setSelectModelIndex(0); c.algKnobChangeValue(-1, 1.0); }},
        {"knob in scene 5", [](auto& c) { c.setCurretScene(5); c.setSelectModelIndex(0); c.algKnobChangeValue(0, 1.0); }},
        {"parameter store in slot 12", [](auto& c) { c.setAlgParamValueWithScene(0, 12, 0, 9.0); }},
        {"parameter store in scene -1", [](auto& c) { c.setAlgParamValueWithScene(-1, 0, 0, 9.0); }},
        {"raw parameter index past the end", [](auto& c) { c.effectSlotAlgroParam(5 * 12 * 25, 9.0); }},
        {"slot switch of slot -1", [](auto& c) { c.setModelSwitch(0, -1, 0, true); }},
        {"slot switch of scene 9", [](auto& c) { c.setModelSwitch(9, 0, 0, true); }},
        {"reorder from 12", [](auto& c) { c.effectChainReorder(12, 0, false); }},
        {"swap with -1", [](auto& c) { c.effectChainReorder(0, -1, true); }},
        {"move to -2", [](auto& c) { c.effectChainReorder(3, -2, false); }},
        {"move from -1", [](auto& c) { c.effectChainReorder(-1, 3, false); }},
        {"paste into slot 40", [](auto& c) { c.parseSlotData(40, 1, 1, 5, QList<double>(25, 0.0)); }},
        {"paste with 3 parameters", [](auto& c) { c.parseSlotData(1, 1, 1, 5, QList<double>(3, 0.0)); }},
        {"copy from slot 12", [](auto& c) { c.parseSlot(12, 0); }},
        {"delete position 12", [](auto& c) { c.deleteSlotData(0, 12); }},
        {"delete the empty position 11", [](auto& c) { c.deleteSlotData(0, 11); }},
        {"delete in scene 5", [](auto& c) { c.deleteSlotData(5, 0); }},
        {"processor delete at position -3", [](auto& c) { c.deleteSlotDataWithOutSenc(0, -3); }},
        {"category of slot 99", [](auto& c) { c.setCategoryID(99, 1); }},
        {"model of slot -1", [](auto& c) { c.setAlgIDWithSlotID(-1, 1); }},
        {"model into slot 12", [](auto& c) { c.setSelectModel(12, 1, 5); }},
        {"scene change to 5", [](auto& c) { c.changeScene(5); }},
        {"scene name of scene 5", [](auto& c) { c.setSceneName(5, QStringLiteral("X"), true); }},
        {"follow of scene 7", [](auto& c) { c.setSceneFollow(7, 0, 0); }},
        {"follow of parameter index 300", [](auto& c) { c.setSceneFollow(1, 3, 300); }},
        {"first edit of scene 6", [](auto& c) { c.changeSceneToNotEmpty(6, 0, 0); }},
        {"EXP 3", [](auto& c) { c.setExpTarget(3, 0, 1); }},
        {"EXP control 4", [](auto& c) { c.setExpTarget(0, 4, 1); }},
        {"EXP range of EXP -1", [](auto& c) { c.setExpRange(-1, 0, 0, 1, 0, true); }},
        {"EXP parameter of control 9", [](auto& c) { c.setExpCtrlParam(0, 9, 1, 1); }},
        {"processor EXP report for EXP 200", [](auto& c) { c.setExpControlAllParam(200, 0, 1, 1); }},
        {"ctrl 5", [](auto& c) { c.setCtrlSetting(5, 0, 1); }},
        {"ctrl slot 12", [](auto& c) { c.setCtrlSetting(0, 12, 1); }},
        {"processor ctrl row 9", [](auto& c) { c.setCtrlsSetting(9, VXByteList(12, 1)); }},
        {"quick knob 3", [](auto& c) { c.setQKnobTarget(3, 1); }},
        {"quick knob -1 parameter", [](auto& c) { c.setQKnobParam(-1, 1); }},
        {"footswitch 7", [](auto& c) { c.setFSSettings(7, QStringLiteral("Tap Tempo")); }},
        {"footswitch -1", [](auto& c) { c.setFSSettings(-1, QStringLiteral("Tap Tempo")); }},
        {"volume that does not fit 16 bits", [](auto& c) { c.setVol(1e12); }},
        {"volume that is not a number", [](auto& c) { c.setVol(std::nan("")); }},
        {"rename patch 300", [this](auto&) { lib().presetRename(300, QStringLiteral("X")); }},
        {"save patch -1", [this](auto&) { lib().savePreset(-1, QStringLiteral("X")); }},
        {"copy to 300", [this](auto&) { lib().copyPreset(300, 1); }},
        {"copy from -1", [this](auto&) { lib().copyPreset(1, -1); }},
        {"move to 300", [this](auto&) { lib().movePreset(300, 1); }},
        {"delete patch 300", [this](auto&) { lib().deletePreset(300); }},
        {"style of patch -1", [this](auto&) { lib().patchBindStyle(QStringLiteral("Rock"), -1); }},
        {"processor swap with 300", [this](auto&) { lib().presetSwapReport(0, 300); }},
        {"processor copy from 301", [this](auto&) { lib().presetCopyReport(0, 301); }},
        {"processor move from -1", [this](auto&) { lib().presetMoveReport(0, -1); }},
        {"user IR -1", [this](auto&) { root->userIRs().remove(-1); }},
        {"capture slot 30", [this](auto&) { root->captures().deleteToneCatch(30); }},
        {"capture rename of slot -1", [this](auto&) { root->captures().renameToneCatch(-1, QStringLiteral("X")); }},
        {"capture export of slot 30", [this](auto&) { root->captures().exportToneCatch(30); }},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Set again for each row, because rows change them: one row selects scene 5 before its
        // edit, and the next row must not inherit that.
        c().setCurretScene(0);
        c().setCurretIndex(3);
        // Hides the table's name inside the loop body. The loop is already bound to the table, so
        // it goes on unaffected, but below this line the name means the 300 patches.
        QList<VXPresetListModel> rows(300);
        for (int i = 0; i < 300; ++i)
            rows[i].presetId = i;
        lib().setPresetList(rows);
        auto patch = loadPatch();
        patch->slot.seq[11] = -1; // position 11 is empty... and slot 11 sits nowhere
        // A copy by value, taken after position 11 is emptied. A second pointer to the patch would
        // compare it with itself.
        const VXModelPreset before = *patch;
        const auto listBefore = lib().presetList();
        // Drops whatever the setup sent, so that the last check counts only the row's own
        // messages.
        sent.clear();
        row.edit(c());
        EXPECT_EQ(*patch, before);
        EXPECT_EQ(lib().presetList(), listBefore);
        // Index 3 lies in the list, so a refused move, swap or delete that still shifted the
        // current patch would show here even with the list unchanged.
        EXPECT_EQ(c().curretIndex(), 3);
        EXPECT_TRUE(sent.empty());
    }
}

TEST_F(ControlTest, QueriesOutsideTheirListsGiveTheirDefaults)
{
    // A patch has to be loaded, so that the defaults below come from the range checks and not from
    // having no patch at all.
    loadPatch();
    EXPECT_EQ(c().getSlotID(12), -1);
    EXPECT_EQ(c().getSlotID(-1), -1);
    EXPECT_EQ(c().getAlgIDWithSlotID(12), -1);
    EXPECT_EQ(c().getCategoryIDWithSlotID(-1), -1);
    EXPECT_EQ(c().getCurretCategoryID(40), -1);
    // Gives 0 where getAlgIDWithSlotID gives -1 for a slot outside the list, so one test for "no
    // model" does not fit both getters.
    EXPECT_EQ(c().getCurretAlgID(40), 0);
    EXPECT_EQ(c().getAlgParamValue(0, 12, 0), 0.0);
    EXPECT_EQ(c().getAlgParamValue(9, 1, 2), 102.0); // a scene without data shows scene 0
    EXPECT_EQ(c().getModelSwitch(0, 12), 0);
    // True means that scene 0's value is shown. This agrees with the parameter query for scene 9
    // above, which reads scene 0's 102.
    EXPECT_TRUE(c().getSceneFollow(40, 0, 0));
    EXPECT_TRUE(c().getSceneFollow(1, 3, 9999));
    EXPECT_EQ(c().getExpRangeValue(3, 0, 0), 0.0);
    EXPECT_FALSE(c().getCtrlSwitch(0, 12));
    EXPECT_FALSE(c().getCtrlSwitch(-1, 0));
}
