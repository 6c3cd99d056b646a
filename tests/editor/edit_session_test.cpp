/*
 * Exercises an editing session through its public calls: opening a photo, changing settings,
 * recording and restoring history steps, choosing the reset reference, and tracking whether edits
 * need saving. Every test starts from the fixture below, so the opened photo's settings are
 * already the first history step and a test's own edits add steps after it.
 */
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "editor/edit_session.h"
#include "model/user_defaults.h"

namespace {

// A session on defaults that keep no file, with a small photo opened and its first step recorded.
class Session : public ::testing::Test {
protected:
    // The defaults are built from an empty path and the photo is a uniform 8 x 12 four-channel
    // image; record() here makes the opening settings step one, so two edits later there are three
    // steps.
    Session() : defaults(QString()), session(defaults) {
        session.open(Image(cv::Mat(8, 12, CV_8UC4, cv::Scalar(90, 120, 150, 255))));
        session.record();
    }
    // change must report a difference before record adds a step, so editing to the value already
    // held fails the assertion instead of recording a duplicate step.
    void edit(float exposure) {
        ASSERT_TRUE(session.change(session.with(&EnhanceSettings::exposureAmmount, exposure)));
        session.record();
    }
    float exposure() const { return session.settings().exposureAmmount.floatValue(); }

    UserDefaults defaults;
    EditSession session;
};

TEST_F(Session, AChangeIsOneOnlyWhenAValueDiffers) {
    // Zero given as an integer equals the float and the switch already held, so change reports
    // nothing and each number keeps its kind; 40 does differ and is stored as the float 40, in a
    // titled snapshot too.
    EnhanceSettings same = session.settings();
    same.exposureAmmount = 0;        // an integer that reads as the float held
    same.applyColorCorrection = 0;  // a number that reads as the switch held
    EXPECT_FALSE(session.change(same));
    EXPECT_EQ(session.settings().exposureAmmount.kind(), SettingNumber::Kind::Float);
    EXPECT_EQ(session.settings().applyColorCorrection.kind(), SettingNumber::Kind::Boolean);

    EnhanceSettings preset = session.settings();
    preset.exposureAmmount = 40;
    EXPECT_TRUE(session.change(preset));
    EXPECT_EQ(session.settings().exposureAmmount, SettingNumber(40.0f)) << "held as a slider holds it";
    EXPECT_EQ(session.snapshotTitled(QStringLiteral("Evening"))->exposureAmmount(), SettingNumber(40.0f));
}

TEST_F(Session, UndoRedoAndResetBringBackEachStepsSettings) {
    edit(10);
    edit(20);
    ASSERT_EQ(session.history().arrayMonitoredActions().size(), 3u);
    // The steps hold exposures 0, 10 and 20: back gives 10, forward gives 20 again, and reset
    // returns to 0 and keeps only the first step.
    const auto restore = [&](std::optional<ActionMonitorObject> step) { ASSERT_TRUE(step && session.restore(*step)); };
    restore(session.history().btnPrevStepTapped());
    EXPECT_EQ(exposure(), 10.0f);
    restore(session.history().btnNextStepTapped());
    EXPECT_EQ(exposure(), 20.0f);
    restore(session.history().btnResetStepsTapped());
    EXPECT_EQ(exposure(), 0.0f);
    EXPECT_EQ(session.history().arrayMonitoredActions().size(), 1u);
}

TEST_F(Session, ResetsReturnToTheSelectedPresetOrTheDefaultRecord) {
    // With no preset selected, resets aim at the default record; selecting index 2 makes that
    // preset the reference, compared here by address.
    EXPECT_EQ(&session.resetReference(), &session.defaultRecord());
    session.presets().setSelectedPresetIndex(2);
    EXPECT_EQ(&session.resetReference(), session.presets().arrayCurrentModePresets()[2].get());
}

// Saving is asked for only when the settings differ from those the photo
// opened or was last written with.
TEST_F(Session, EditsAreSavedWhileTheSettingsAreTheSavedOnes) {
    EXPECT_TRUE(session.editsAreSaved()) << "nothing changed since opening";
    const EnhanceSettings opened = session.settings();
    edit(30);
    EXPECT_FALSE(session.editsAreSaved());
    session.setExported(session.original());
    EXPECT_FALSE(session.editsAreSaved()) << "a render is not a written file";
    session.markSaved();
    EXPECT_TRUE(session.editsAreSaved());
    edit(31);
    EXPECT_FALSE(session.editsAreSaved());
    edit(30);
    EXPECT_TRUE(session.editsAreSaved()) << "back to what was written";
    session.change(opened);
    EXPECT_FALSE(session.editsAreSaved()) << "the written settings count now, not the opened ones";
}

TEST_F(Session, ANewPhotoStartsAfresh) {
    edit(30);
    session.presets().setSelectedPresetIndex(1);
    session.setHdrCache(session.original());
    session.setExported(session.original());
    EXPECT_FALSE(session.editsAreSaved());
    // Each open raises the generation by one and clears the history, the preset choice, the HDR
    // cache and the export, leaving the opening settings current.
    const quint64 before = session.generation();

    session.open(Image(cv::Mat(4, 4, CV_8UC4, cv::Scalar::all(255))));
    EXPECT_EQ(session.generation(), before + 1);
    EXPECT_EQ(session.original().pixelSize(), QSize(4, 4));
    EXPECT_FALSE(session.change(EditSession::settingsOnOpen()));
    EXPECT_TRUE(session.history().arrayMonitoredActions().empty());
    EXPECT_EQ(session.presets().selectedPresetIndex(), -1);
    EXPECT_TRUE(session.hdrCache().isNull());
    EXPECT_TRUE(session.exported().isNull());
    EXPECT_TRUE(session.editsAreSaved()) << "a photo just opened has nothing to save";
}

}  // namespace
