#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>

#include "editor/edit_session.h"
#include "editor/run_scheduler.h"
#include "model/user_defaults.h"
#include "support/fake_clock.h"

namespace {

// What the editor shows: a picture made from the part cropped and the settings read when the run started.
struct Picture {
    int viewport = -1;
    float amount = -1, exposure = -1;
    bool operator==(const Picture&) const = default;
};

// An editor reduced to what scheduling needs: a viewport that changes, an
// edit session whose settings and history the user's actions change, and a
// renderer whose runs take a random while.
class FakeEditor {
public:
    explicit FakeEditor(unsigned seed) : random_(seed), defaults_(QString()), session_(defaults_), scheduler_(clock_) {
        QObject::connect(&scheduler_, &RunScheduler::startRequested, [this](const RunRequest& r) { start(r); });
        session_.record();  // the photo opens
        scheduler_.viewportSettled();
    }

    void randomEvent() {
        switch (pick(7)) {
        case 0:  // zoom or wheel: waits for a quiet moment
            ++viewport_;
            scheduler_.viewportMoving(pick(2) ? 500 : 700);
            break;
        case 1:  // pan: each drag step moves the viewport again
            ++viewport_;
            scheduler_.viewportMoving(500);
            break;
        case 2:  // drag released or preview mode changed: the part is cropped at once
            ++viewport_;
            scheduler_.viewportSettled();
            break;
        case 3:  // the HDR amount, undo or redo: the HDR step runs again
            if (const int what = pick(3); what == 0)
                edit(&EnhanceSettings::HdrAmount, float(10 + pick(91)), true);
            else
                step(what == 1 ? session_.history().btnPrevStepTapped() : session_.history().btnNextStepTapped());
            break;
        case 4:  // an adjustment slider, a typed value, an arrow step
        case 5:
            edit(&EnhanceSettings::exposureAmmount, float(pick(201) - 100), false);
            break;
        case 6:  // an export: starts at once unless a run lasts, and leaves the preview alone
            if (!running_) {
                scheduler_.exportStarted();
                running_ = Run{clock_.now() + pick(900), std::nullopt};
            }
            break;
        }
    }

    // Lets time pass, ending runs and firing the clock in the order they fall due.
    void wait(long long milliseconds) {
        const long long until = clock_.now() + milliseconds;
        for (;;) {
            std::optional<long long> next = clock_.due();
            if (running_ && (!next || running_->ends < *next)) next = running_->ends;
            if (!next || *next > until) break;
            clock_.moveTo(*next);
            if (running_ && running_->ends == *next) finish();
            else clock_.fire();
        }
        clock_.moveTo(until);
    }

    bool settled() const { return scheduler_.isIdle() && !running_; }
    Picture shown() const { return shown_; }
    Picture expected() const { return picture(viewport_); }
    // One step per action that changed the settings (and the opening's), and
    // the history's current step holds the settings.
    bool historyAgrees() const {
        const ActionHistory& history = session_.history();
        if (history.arrayMonitoredActions().size() != size_t(1 + actions_)) return false;
        const EnhanceSettings& step = history.arrayMonitoredActions()[size_t(history.indexMonitoredActionShow())].presetSettingObj->enhanceSettings();
        return picture(0) == Picture{0, step.HdrAmount.floatValue(), step.exposureAmmount.floatValue()};
    }
    int runs() const { return runs_; }
    bool overlapped() const { return overlapped_; }

private:
    struct Run {
        long long ends;
        std::optional<Picture> picture;  // none for an export
    };

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    Picture picture(int viewport) const {
        return {viewport, session_.settings().HdrAmount.floatValue(), session_.settings().exposureAmmount.floatValue()};
    }

    void edit(SettingNumber EnhanceSettings::*setting, float value, bool hdrChanged) {
        if (!session_.change(session_.with(setting, value))) return;
        session_.record();
        ++actions_;
        scheduler_.settingsChanged(hdrChanged);
    }

    void step(const std::optional<ActionMonitorObject>& to) {
        if (to && session_.restore(*to)) scheduler_.settingsChanged(true);
    }

    void start(const RunRequest& request) {
        overlapped_ |= running_.has_value();
        ++runs_;
        if (request.viewport) cropped_ = viewport_;
        running_ = Run{clock_.now() + pick(1200), picture(cropped_)};
    }

    void finish() {
        const Run run = *std::exchange(running_, std::nullopt);
        if (run.picture) shown_ = *run.picture;
        scheduler_.runEnded();
    }

    std::mt19937 random_;
    UserDefaults defaults_;
    EditSession session_;
    FakeClock clock_;
    RunScheduler scheduler_;
    int viewport_ = 0, cropped_ = -1, runs_ = 0, actions_ = 0;
    std::optional<Run> running_;
    Picture shown_;
    bool overlapped_ = false;
};

// Random bursts of zooms, pans, mode changes, slider moves, typed values,
// undo, redo and exports, with random run durations: once they stop, the
// picture shown is the one for the final settings at the final viewport, the
// history holds one step per change and its current step the settings, no
// two runs ever overlapped, and no change cost a run of its own while another
// waited.
TEST(RunScheduler, TheFinalPictureBelongsToTheFinalSettingsAndViewport) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        FakeEditor editor(seed);
        std::mt19937 gaps(seed * 7919u);
        const int events = 5 + int(gaps() % 40);
        editor.wait(0);
        for (int i = 0; i < events; ++i) {
            editor.randomEvent();
            editor.wait(std::uniform_int_distribution<int>(0, 900)(gaps));
        }
        for (int i = 0; i < 100 && !editor.settled(); ++i) editor.wait(1000);
        ASSERT_TRUE(editor.settled()) << "seed " << seed;
        EXPECT_FALSE(editor.overlapped()) << "seed " << seed;
        EXPECT_EQ(editor.shown(), editor.expected()) << "seed " << seed;
        EXPECT_TRUE(editor.historyAgrees()) << "seed " << seed;
        EXPECT_LE(editor.runs(), events + 1) << "seed " << seed;
    }
}

}  // namespace
