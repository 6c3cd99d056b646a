/*
 * Connects the settings panel's signals to the controller and turns slider, field, switch, page
 * and reset input into new EnhanceSettings committed through session_. takeSettings commits a
 * value and then redisplays the panel, so a refused or unchanged value snaps the controls back. A
 * committed value starts a filter or enhancement run. While a slider other than the HDR amount
 * moves, live renders of the filter chain over the session's HDR cache run on Qt's global pool,
 * paced by live_. live_ gives out settings to start only when a render should begin now, and the
 * next waiting settings after each one ends. A live picture is shown only while it is still wanted
 * and matches the current photo and preview size.
 */
#include <QAbstractButton>
#include <QCheckBox>
#include <QScrollBar>
#include <QtConcurrent/QtConcurrent>
#include <QtDebug>

#include "editor/main_screen_view_controller.h"
#include "editor/settings_panel.h"
#include "imaging/render_enhanced.h"
#include "widgets/gradient_slider.h"
#include "widgets/value_field.h"

namespace {

// The parameter is recognised by comparing the spec's pointer-to-member with the HDR amount's.
bool isHdrAmount(const AdjustmentParameter& spec) { return spec.setting == &EnhanceSettings::HdrAmount; }

}  // namespace

void MainScreenViewController::connectSettingsPanel() {
    connect(settings_, &SettingsPanel::checkBoxTapped, this, &MainScreenViewController::checkHdrTapped);
    connect(settings_, &SettingsPanel::sliderReleased, this, &MainScreenViewController::takeSliderValue);
    connect(settings_, &SettingsPanel::sliderMoving, this, &MainScreenViewController::sliderMoving);
    // Each live render's end goes to liveRenderEnded, which may start the next waiting settings.
    connect(&liveRender_, &QFutureWatcher<Result<Image>>::finished, this, &MainScreenViewController::liveRenderEnded);
    // Only the spec's field name is passed on, and textFieldInSettingViewUpdated looks the spec up
    // again by that name.
    connect(settings_, &SettingsPanel::fieldEdited, this,
            [this](const AdjustmentParameter* spec) { textFieldInSettingViewUpdated(QLatin1String(spec->field)); });
    connect(settings_, &SettingsPanel::fieldArrow, this, [this](const AdjustmentParameter* spec, bool up) {
        qInfo().noquote() << (up ? "Up Arrow" : "Down Arrow");
        isToIncrementValueOnTextField(QLatin1String(spec->field), up);
    });
    connect(settings_, &SettingsPanel::toggleTapped, this, &MainScreenViewController::btnRadioCustomEnhanceTypeTapped);
    connect(settings_, &SettingsPanel::resetTapped, this, &MainScreenViewController::btnResetCustomEnhanceTapped);
    connect(settings_, &SettingsPanel::pageTapped, this, &MainScreenViewController::btnColorFilterModeTapped);
    // A double click puts one slider back to the value a photo opens with.
    connect(settings_, &SettingsPanel::sliderResetRequested, this, [this](const AdjustmentParameter* spec) {
        // Ignored with no photo open or while input is blocked; otherwise the slider is moved
        // first because takeSliderValue reads the slider's value back.
        if (!state_.selectedImageFile || inputBlocked()) return;
        settings_->slider(*spec)->setValue(spec->onOpen);
        takeSliderValue(spec);
    });
}

void MainScreenViewController::takeSliderValue(const AdjustmentParameter* spec) {
    // The run that takes the value shows its result; a live one still under way is not wanted.
    liveWanted_ = false;
    // Drops waiting live settings. A live render already running still ends, but with liveWanted_
    // false its picture is not shown.
    live_.forget();
    if (isHdrAmount(*spec))
        sliderHDRAmountValueChanged(settings_->slider(*spec)->value());
    else
        handleSliderCustomEnhance(*spec);
}

// The HDR amount changes the HDR step, which runs at its own pace, on release.
void MainScreenViewController::sliderMoving(const AdjustmentParameter* spec, float value) {
    // No live render for the HDR amount, with no photo, during a run, while runs settle, or when
    // there is no HDR cache to render the chain from.
    if (isHdrAmount(*spec) || !state_.selectedImageFile || isRunningAlgorithm_ || runs_.isSettling() ||
        session_.hdrCache().isNull())
        return;
    liveWanted_ = true;
    forgetExactPicture();  // the run that follows the slider asks for its own
    // session_.with builds settings with one value changed and does not commit them. live_ returns
    // them only when a render should start now; otherwise they wait for done().
    if (const std::optional<EnhanceSettings> start = live_.offer(session_.with(spec->setting, value))) startLiveRender(*start);
}

void MainScreenViewController::startLiveRender(const EnhanceSettings& settings) {
    // The photo's generation is recorded so that a result for a photo opened since is dropped in
    // liveRenderEnded.
    livePhoto_ = session_.generation();
    liveRender_.setFuture(QtConcurrent::run([cache = session_.hdrCache(), settings] { return renderChain(cache, settings); }));
}

void MainScreenViewController::liveRenderEnded() {
    const Result<Image> output = liveRender_.result();
    // A run that started meanwhile owns the preview (and may have replaced the cache).
    if (output && liveWanted_ && !isRunningAlgorithm_ && livePhoto_ == session_.generation() &&
        output->pixelSize() == imgToBeFilter_.pixelSize()) {
        // liveRenders_ counts the live pictures actually shown.
        ++liveRenders_;
        shownEnhanced_ = output->withSize(imgToBeFilter_.size());
        publishPicture();
    }
    // done() is asked even when the result was dropped, so waiting settings still start.
    if (const std::optional<EnhanceSettings> next = live_.done()) startLiveRender(*next);
}

bool MainScreenViewController::takeSettings(const EnhanceSettings& next) {
    // True only with a photo open and when session_.change reports a change. Without a photo the
    // session is left untouched, yet the panel is still redisplayed from it.
    const bool changed = state_.selectedImageFile && session_.change(next);
    settings_->display(session_.settings());
    return changed;
}

void MainScreenViewController::setupViewForCustomEnhance(bool reset) {
    // With reset, the session goes back to the opening settings before the panel shows them.
    if (reset) session_.change(EditSession::settingsOnOpen());
    settings_->display(session_.settings());
}

void MainScreenViewController::setAllTextsForSliders() { settings_->display(session_.settings()); }

void MainScreenViewController::setupSettingsSlidersUIForRadioActions() { settings_->display(session_.settings()); }

void MainScreenViewController::changeSettingAccordingToPreset(const HdrSettingObject& preset) {
    session_.change(preset.enhanceSettings());
    settings_->display(session_.settings());
    enhanceImageWithSliderValue(qint64(currentSigmaValue()), true);
}

std::shared_ptr<HdrSettingObject> MainScreenViewController::createPresetObjectFromSettingWithTitle(const QString& title) const {
    return session_.snapshotTitled(title);
}

void MainScreenViewController::btnColorFilterModeTapped(int mode) {
    // False means no photo or no change: nothing is recorded and no run starts.
    if (!takeSettings(session_.with(&EnhanceSettings::colorFilterMode, mode))) return;
    addActionToBeMonitored();
    applyCustomEnhanceFilter();
}

void MainScreenViewController::resetCustomEnhanceAccordingToPreset(const HdrSettingObject& preset, qint64 tag) {
    // A tag outside 0 to kAdjustmentGroups - 1 is ignored.
    if (tag < 0 || tag >= kAdjustmentGroups) return;
    const int group = int(tag);
    const EnhanceSettings& now = session_.settings();
    // A group whose switch is off is left as it is.
    if (!(now.*groupSwitch(group)).boolValue()) return;
    EnhanceSettings next = now;
    for (const AdjustmentParameter& spec : sliderSpecs())
        if (spec.group == group && (group != 4 || spec.colourPage == settings_->shownColourPage())) next.*spec.setting = spec.onOpen;
    // Group 0 also takes the preset's three HDR switches. Because these change the HDR step, it
    // runs the whole enhancement instead of only the filters.
    if (group == 0) {
        const EnhanceSettings& p = preset.enhanceSettings();
        next.applyHDR = p.applyHDR;
        next.applyColorCorrection = p.applyColorCorrection;
        next.applyContrastCorrection = p.applyContrastCorrection;
    }
    if (!takeSettings(next)) return;
    if (group == 0)
        enhanceImageWithSliderValue(qint64(currentSigmaValue()), true);
    else
        applyCustomEnhanceFilter();
    addActionToBeMonitored();
}

void MainScreenViewController::btnResetCustomEnhanceTapped(int tag) { resetCustomEnhanceAccordingToPreset(session_.resetReference(), tag); }

void MainScreenViewController::handleSliderCustomEnhance(const AdjustmentParameter& spec) {
    // While a run holds the controls, a value that reached the slider anyway is put back.
    if (!takeSettings(inputBlocked() ? session_.settings() : session_.with(spec.setting, settings_->slider(spec)->value())))
        return;
    addActionToBeMonitored();
    applyCustomEnhanceFilter();
}

void MainScreenViewController::btnRadioCustomEnhanceTypeTapped(int group) {
    const bool on = settings_->groupSwitch(group)->isChecked();
    // The switch's new state is read from the checkbox. When blocked, the current settings are
    // redisplayed, which puts the checkbox back.
    if (!takeSettings(inputBlocked() ? session_.settings() : session_.with(groupSwitch(group), on))) return;
    addActionToBeMonitored();
    applyCustomEnhanceFilter();
}

void MainScreenViewController::textFieldInSettingViewUpdated(const QString& fieldName) {
    const AdjustmentParameter* spec = sliderSpecNamed(fieldName);
    // Only a spec whose field name matches exactly is handled.
    if (!spec || QLatin1String(spec->field) != fieldName) return;
    ValueField* field = settings_->field(*spec);
    // A comma is read as a decimal point, so "1,5" becomes 1.5 before clamping to the slider's
    // range. Text that does not parse reads as 0 and is then clamped.
    const float value = clampToSlider(*spec, field->text().replace(QLatin1Char(','), QLatin1Char('.')).toFloat());
    // A field also reports when it merely loses focus (as a run disables the
    // panel): only a value that shows differently is a user's step.
    const float now = (session_.settings().*spec->setting).floatValue();
    // The values are compared in the field's display format, so a value that shows the same is no
    // change, and the field just shows the session's value again.
    if (formatted(spec->editFormat, now) == formatted(spec->editFormat, value)) {
        settings_->display(session_.settings());
        return;
    }
    // The slider is set first because takeSliderValue reads the value from it.
    settings_->slider(*spec)->setValue(value);
    takeSliderValue(spec);
    // Until the run ends the field shows the value as it was typed.
    if ((session_.settings().*spec->setting).floatValue() == value) field->setText(formatted(spec->editFormat, value));
}

void MainScreenViewController::isToIncrementValueOnTextField(const QString& fieldName, bool flagIncrement) {
    if (const AdjustmentParameter* spec = sliderSpecNamed(fieldName); spec && QLatin1String(spec->field) == fieldName) {
        ValueField* field = settings_->field(*spec);
        // The step starts from the field's text, not from the session's value. The result is then
        // handled as if typed; for an unknown name that call returns at once.
        field->setText(formatted(spec->editFormat, steppedValue(*spec, field->text().toFloat(), flagIncrement)));
    }
    textFieldInSettingViewUpdated(fieldName);
}

void MainScreenViewController::scrollSettingsToTop() { settings_->verticalScrollBar()->setValue(0); }

float MainScreenViewController::sliderValue(const QString& sliderName) const {
    const AdjustmentParameter* spec = sliderSpecNamed(sliderName);
    // An unknown name reads as 0.
    return spec ? settings_->slider(*spec)->value() : 0.0f;
}

void MainScreenViewController::setFieldText(const QString& fieldName, const QString& text) {
    if (const AdjustmentParameter* spec = sliderSpecNamed(fieldName)) settings_->field(*spec)->setText(text);
}

QString MainScreenViewController::fieldText(const QString& fieldName) const {
    const AdjustmentParameter* spec = sliderSpecNamed(fieldName);
    return spec ? settings_->field(*spec)->text() : QString();
}

// True when the panel's controls show exactly the session's settings.
bool MainScreenViewController::controlsShowSettings() const { return settings_->displays(session_.settings()); }
