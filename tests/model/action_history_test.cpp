/*
 * Drives ActionHistory over a PresetLibrary backed by a settings file in a temporary folder.
 * record adds snapshots whose HDR amount tells the steps apart. The tests move the cursor with the
 * previous, next and reset taps and read the button flags. They also restore a step either into
 * the library or into the default record. restoreStep matches a step to a preset by its stored
 * title, so reordering the list keeps the match.
 */
#include <gtest/gtest.h>

#include "model/action_history.h"
#include "model/built_in_presets.h"
#include "support/temp_dir.h"

namespace {

class History : public ::testing::Test {
protected:
    // Members are built in declaration order, so dir exists before defaults takes a file name from
    // it, and defaults before library is given it.
    History() : defaults(QString::fromStdString(dir.file("Tonavex.cbor"))), library(defaults, nullptr) {
        library.addPresetObjectsToArray();
    }
    // A snapshot of "the controls" holding an HDR amount that tells steps apart.
    void record(float amount) {
        // The title comes from stepTitle, so a step names the selected preset, or Action Monitor
        // when none is selected.
        auto snapshot = HdrSettingObject::init();
        snapshot->setStrPresetTitle(ActionHistory::stepTitle(library));
        snapshot->setHdrAmount(amount);
        history.addActionToBeMonitored(snapshot, library);
    }
    // Dereferences the optional unchecked, so it is only given a step that a tap returned.
    float amountOf(const std::optional<ActionMonitorObject>& step) { return step->presetSettingObj->HdrAmount().floatValue(); }

    TempDir dir;
    UserDefaults defaults;
    PresetLibrary library;
    ActionHistory history;
};

TEST_F(History, OpenedImageHasOneStepAndNoButtons) {
    record(15);
    EXPECT_EQ(history.arrayMonitoredActions().size(), 1u);
    EXPECT_EQ(history.buttons(), HistoryButtons{});
    EXPECT_FALSE(history.btnPrevStepTapped());
    EXPECT_FALSE(history.btnNextStepTapped());
    EXPECT_FALSE(history.btnResetStepsTapped()) << "reset with one step does nothing";
}

TEST_F(History, FourStepsBackAndForth) {
    for (float amount : {10.0f, 20.0f, 30.0f, 40.0f}) record(amount);
    // Four steps with the cursor on the last: the first and third flags are on and redo is off.
    EXPECT_EQ(history.buttons(), (HistoryButtons{true, false, true}));
    for (float expected : {30.0f, 20.0f, 10.0f}) EXPECT_EQ(amountOf(history.btnPrevStepTapped()), expected);
    EXPECT_EQ(history.indexMonitoredActionShow(), 0);
    EXPECT_FALSE(history.buttons().undo);
    EXPECT_TRUE(history.buttons().redo);
    // At the first step a further undo returns nothing and leaves the cursor at 0.
    EXPECT_FALSE(history.btnPrevStepTapped());
    EXPECT_EQ(history.indexMonitoredActionShow(), 0);
    for (float expected : {20.0f, 30.0f, 40.0f}) EXPECT_EQ(amountOf(history.btnNextStepTapped()), expected);
    EXPECT_FALSE(history.buttons().redo);
    EXPECT_TRUE(history.buttons().undo);
    EXPECT_FALSE(history.btnNextStepTapped());
    EXPECT_EQ(history.indexMonitoredActionShow(), 3);
}

// Steps after the cursor are kept: undo from the new end reaches them again.
TEST_F(History, BranchKeepsTheStepsLeftByUndo) {
    for (float amount : {10.0f, 20.0f, 30.0f, 40.0f}) record(amount);
    history.btnPrevStepTapped();
    history.btnPrevStepTapped();
    // After two undos the cursor is on 20, yet recording appends at the end without dropping 30
    // and 40, so the list grows to five and undo from 50 gives 40.
    record(50);
    EXPECT_EQ(history.arrayMonitoredActions().size(), 5u);
    EXPECT_EQ(history.indexMonitoredActionShow(), 4);
    EXPECT_EQ(amountOf(history.btnPrevStepTapped()), 40.0f);
}

TEST_F(History, ResetKeepsTheFirstStep) {
    for (float amount : {10.0f, 20.0f, 30.0f}) record(amount);
    // Reset returns the first step and drops the rest, leaving every button off, even after a
    // refresh.
    EXPECT_EQ(amountOf(history.btnResetStepsTapped()), 10.0f);
    EXPECT_EQ(history.arrayMonitoredActions().size(), 1u);
    EXPECT_EQ(history.buttons(), HistoryButtons{});
    history.refreshButtons();
    EXPECT_EQ(history.buttons(), HistoryButtons{});
}

TEST_F(History, ButtonsAfterARun) {
    for (float amount : {10.0f, 20.0f, 30.0f}) record(amount);
    history.btnPrevStepTapped();
    history.refreshButtons();
    // With the cursor mid-history all three flags are on; clear then turns them all off.
    EXPECT_EQ(history.buttons(), (HistoryButtons{true, true, true}));
    history.clear();
    history.refreshButtons();
    EXPECT_EQ(history.buttons(), HistoryButtons{});
}

TEST_F(History, RestoreFindsThePresetAgainByTitle) {
    auto defaultSetting = defaultHdrSetting();
    library.setSelectedPresetIndex(0);  // "Bright Day"
    record(33);
    EXPECT_EQ(history.arrayMonitoredActions().back().presetSettingObj->strPresetTitle(), "Bright Day");
    library.setFavourite(6, true);  // "Smooth" moves to the top; "Bright Day" to row 1
    library.setSelectedPresetIndex(-1);
    // Favouring row 6 moves Bright Day from row 0 to row 1; restore finds it by title, selects row
    // 1 and writes 33 into that preset, while the default record keeps 15.
    const auto applied = restoreStep(history.arrayMonitoredActions().back(), library, *defaultSetting);
    EXPECT_EQ(library.selectedPresetIndex(), 1);
    EXPECT_EQ(library.arrayCurrentModePresets()[1]->HdrAmount().floatValue(), 33.0f);
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->HdrAmount().floatValue(), 33.0f);
    EXPECT_EQ(defaultSetting->HdrAmount().floatValue(), 15.0f);
}

TEST_F(History, RestoreWithoutAPresetGivesTheAmountToTheDefaultRecord) {
    auto defaultSetting = defaultHdrSetting();
    record(44);
    EXPECT_EQ(history.arrayMonitoredActions().back().presetSettingObj->strPresetTitle(), "Action Monitor");
    // No preset matches Action Monitor, so the selection stays at -1 and the amount goes to the
    // default record.
    restoreStep(history.arrayMonitoredActions().back(), library, *defaultSetting);
    EXPECT_EQ(library.selectedPresetIndex(), -1);
    EXPECT_EQ(defaultSetting->HdrAmount().floatValue(), 44.0f);
}

TEST_F(History, RestoringIntoAnEmptyUserListAppliesNothing) {
    auto defaultSetting = defaultHdrSetting();
    // The step is recorded while mode 1 is current; restoring it after switching to mode 0 puts
    // the library back in mode 1, yet with no preset to match it returns null.
    library.setFlag_current_Preset_Mode(1);
    library.addPresetObjectsToArray();
    record(20);
    library.setFlag_current_Preset_Mode(0);
    EXPECT_EQ(restoreStep(history.arrayMonitoredActions().back(), library, *defaultSetting), nullptr);
    EXPECT_EQ(library.flag_current_Preset_Mode(), 1);
    EXPECT_EQ(library.flag_Preset_Mode_With_Selected_Index(), 1);
}

}  // namespace
