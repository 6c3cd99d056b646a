#include <QAbstractButton>
#include <QCheckBox>
#include <QDateTime>
#include <QLocale>
#include <QScrollBar>
#include <QtDebug>

#include "editor/main_screen_view_controller.h"
#include "editor/settings_panel.h"
#include "widgets/gradient_slider.h"
#include "widgets/value_field.h"

namespace {

bool isHdrAmount(const AdjustmentParameter& spec) { return QLatin1String(spec.slider) == QLatin1String("sliderHDRAmount"); }

}  // namespace

void MainScreenViewController::connectSettingsPanel() {
    connect(settings_, &SettingsPanel::checkBoxTapped, this, &MainScreenViewController::checkHdrTapped);
    connect(settings_, &SettingsPanel::sliderReleased, this, [this](const AdjustmentParameter* spec) {
        if (isHdrAmount(*spec))
            sliderHDRAmountValueChanged(settings_->slider(*spec)->value());
        else
            handleSliderCustomEnhance(*spec);
    });
    connect(settings_, &SettingsPanel::fieldEdited, this,
            [this](const AdjustmentParameter* spec) { textFieldInSettingViewUpdated(QLatin1String(spec->field)); });
    connect(settings_, &SettingsPanel::fieldArrow, this, [this](const AdjustmentParameter* spec, bool up) {
        qInfo().noquote() << (up ? "Up Arrow" : "Down Arrow");
        isToIncrementValueOnTextField(QLatin1String(spec->field), up);
    });
    connect(settings_, &SettingsPanel::toggleTapped, this, &MainScreenViewController::btnRadioCustomEnhanceTypeTapped);
    connect(settings_, &SettingsPanel::resetTapped, this, &MainScreenViewController::btnResetCustomEnhanceTapped);
    connect(settings_, &SettingsPanel::pageTapped, this, &MainScreenViewController::btnColorFilterModeTapped);
    // A double click puts one slider back to its group's neutral value.
    connect(settings_, &SettingsPanel::sliderResetRequested, this, [this](const AdjustmentParameter* spec) {
        if (!state_.selectedImageFile || isRunningAlgorithm_) return;
        settings_->slider(*spec)->setValue(spec->onOpen);
        settings_->field(*spec)->setText(formatted(spec->editFormat, spec->onOpen));
        if (isHdrAmount(*spec))
            sliderHDRAmountValueChanged(spec->onOpen);
        else
            handleSliderCustomEnhance(*spec);
    });
}

void MainScreenViewController::setupViewForCustomEnhance(bool reset) {
    if (reset) {
        settings_->checkHDR()->setChecked(true);
        settings_->checkColorEnhance()->setChecked(false);
        settings_->checkACE()->setChecked(false);
        for (int group = 1; group < kAdjustmentGroups; ++group) settings_->groupSwitch(group)->setChecked(true);
        for (const AdjustmentParameter& spec : sliderSpecs()) settings_->slider(spec)->setValue(spec.onOpen);
        flag_color_filter_Mode_ = 1;
        settings_->showColourPage(1);
    }
    setAllTextsForSliders();
    setupSettingsSlidersUIForRadioActions();
}

void MainScreenViewController::setAllTextsForSliders() {
    for (const AdjustmentParameter& spec : sliderSpecs())
        settings_->field(spec)->setText(formatted(spec.refreshFormat, settings_->slider(spec)->value()));
}

void MainScreenViewController::setupSettingsSlidersUIForRadioActions() {
    for (int group = 0; group < kAdjustmentGroups; ++group) settings_->groupPanel(group)->setEnabled(settings_->groupSwitch(group)->isChecked());
}

void MainScreenViewController::changeSettingAccordingToPreset(const HdrSettingObject& preset) {
    const EnhanceSettings& p = preset.enhanceSettings();
    settings_->checkColorEnhance()->setChecked(p.applyColorCorrection.boolValue());
    settings_->checkACE()->setChecked(p.applyContrastCorrection.boolValue());
    for (int group = 0; group < kAdjustmentGroups; ++group) settings_->groupSwitch(group)->setChecked((p.*groupSwitch(group)).boolValue());
    for (const AdjustmentParameter& spec : sliderSpecs()) settings_->slider(spec)->setValue((p.*spec.setting).floatValue());
    // The fields show the new values at once: a field left showing the old
    // one would put it back when the run takes its focus.
    setAllTextsForSliders();
    sigma_ = p.HdrAmount.floatValue();
    flag_color_filter_Mode_ = p.colorFilterMode.intValue();
    settings_->showColourPage(int(flag_color_filter_Mode_));
    enhanceImageWithSliderValue(qint64(sigma_), true);
}

std::shared_ptr<HdrSettingObject> MainScreenViewController::createPresetObjectFromSettingWithTitle(const QString& title) const {
    auto record = HdrSettingObject::init();
    record->setStrPresetTitle(title);
    const QDateTime now = QDateTime::currentDateTime();
    record->setDateString(QLocale().toString(now, QStringLiteral("MMM-dd-yyyy")) + QLatin1Char(' ') +
                          QLocale().toString(now, QStringLiteral("hh:mm:s AP")));
    EnhanceSettings values;
    values.applyHDR = settings_->checkHDR()->isChecked();
    values.applyColorCorrection = settings_->checkColorEnhance()->isChecked();
    values.applyContrastCorrection = settings_->checkACE()->isChecked();
    for (int group = 1; group < kAdjustmentGroups; ++group) values.*groupSwitch(group) = settings_->groupSwitch(group)->isChecked();
    for (const AdjustmentParameter& spec : sliderSpecs()) values.*spec.setting = settings_->slider(spec)->value();
    values.colorFilterMode = int(flag_color_filter_Mode_);
    record->setEnhanceSettings(values);
    return record;
}

void MainScreenViewController::btnColorFilterModeTapped(int mode) {
    if (mode == flag_color_filter_Mode_) return;
    flag_color_filter_Mode_ = mode;
    settings_->showColourPage(mode);
    addActionToBeMonitored();
    applyCustomEnhanceFilter();
}

void MainScreenViewController::resetCustomEnhanceAccordingToPreset(const HdrSettingObject& preset, qint64 tag) {
    if (tag < 0 || tag > 6) return;
    const int group = int(tag);
    if (group == 4) settings_->showColourPage(int(flag_color_filter_Mode_));
    if (!settings_->groupSwitch(group)->isChecked()) return;
    const EnhanceSettings& p = preset.enhanceSettings();
    const auto inGroup = [&](const AdjustmentParameter& spec) {
        return spec.group == group && (group != 4 || spec.colourPage == settings_->shownColourPage());
    };
    bool differs = false;
    for (const AdjustmentParameter& spec : sliderSpecs())
        if (inGroup(spec)) differs |= settings_->slider(spec)->value() != spec.onOpen;
    if (group == 0)
        differs |= settings_->checkHDR()->isChecked() != p.applyHDR.boolValue() ||
                   settings_->checkColorEnhance()->isChecked() != p.applyColorCorrection.boolValue() ||
                   settings_->checkACE()->isChecked() != p.applyContrastCorrection.boolValue();
    if (!differs) return;
    for (const AdjustmentParameter& spec : sliderSpecs())
        if (inGroup(spec)) settings_->slider(spec)->setValue(spec.onOpen);
    if (group == 0) {
        settings_->checkHDR()->setChecked(p.applyHDR.boolValue());
        settings_->checkColorEnhance()->setChecked(p.applyColorCorrection.boolValue());
        settings_->checkACE()->setChecked(p.applyContrastCorrection.boolValue());
        sigma_ = 15.0f;
    }
    setAllTextsForSliders();
    setupSettingsSlidersUIForRadioActions();
    if (group == 0)
        enhanceImageWithSliderValue(qint64(sigma_), true);
    else
        applyCustomEnhanceFilter();
    addActionToBeMonitored();
}

void MainScreenViewController::btnResetCustomEnhanceTapped(int tag) {
    const int selected = presets_.selectedPresetIndex();
    const auto& shown = presets_.arrayCurrentModePresets();
    const HdrSettingObject& reference =
        selected >= 0 && selected < int(shown.size()) ? *shown[size_t(selected)] : *defaultHdrSetting_;
    resetCustomEnhanceAccordingToPreset(reference, tag);
}

void MainScreenViewController::handleSliderCustomEnhance(const AdjustmentParameter&) {
    if (!state_.selectedImageFile || isRunningAlgorithm_) return;
    addActionToBeMonitored();
    setAllTextsForSliders();
    applyCustomEnhanceFilter();
}

void MainScreenViewController::btnRadioCustomEnhanceTypeTapped(int) {
    if (!state_.selectedImageFile || isRunningAlgorithm_) return;
    addActionToBeMonitored();
    setupSettingsSlidersUIForRadioActions();
    applyCustomEnhanceFilter();
}

void MainScreenViewController::textFieldInSettingViewUpdated(const QString& fieldName) {
    const AdjustmentParameter* spec = sliderSpecNamed(fieldName);
    if (!spec || QLatin1String(spec->field) != fieldName) return;
    ValueField* field = settings_->field(*spec);
    const float value = clampToSlider(*spec, field->text().replace(QLatin1Char(','), QLatin1Char('.')).toFloat());
    const QString shown = formatted(spec->editFormat, value);
    // A field also reports when it merely loses focus (as a run disables the
    // panel): only a value that shows differently is a user's step.
    if (formatted(spec->editFormat, settings_->slider(*spec)->value()) == shown) return;
    field->setText(shown);
    settings_->slider(*spec)->setValue(value);
    if (isHdrAmount(*spec)) {
        sliderHDRAmountValueChanged(value);
        return;
    }
    if (!state_.selectedImageFile) return;
    addActionToBeMonitored();
    applyCustomEnhanceFilter();
}

void MainScreenViewController::isToIncrementValueOnTextField(const QString& fieldName, bool flagIncrement) {
    if (const AdjustmentParameter* spec = sliderSpecNamed(fieldName); spec && QLatin1String(spec->field) == fieldName) {
        ValueField* field = settings_->field(*spec);
        field->setText(formatted(spec->editFormat, steppedValue(*spec, field->text().toFloat(), flagIncrement)));
    }
    textFieldInSettingViewUpdated(fieldName);
}

void MainScreenViewController::scrollSettingsToTop() { settings_->verticalScrollBar()->setValue(0); }

float MainScreenViewController::sliderValue(const QString& sliderName) const {
    const AdjustmentParameter* spec = sliderSpecNamed(sliderName);
    return spec ? settings_->slider(*spec)->value() : 0.0f;
}

void MainScreenViewController::setFieldText(const QString& fieldName, const QString& text) {
    if (const AdjustmentParameter* spec = sliderSpecNamed(fieldName)) settings_->field(*spec)->setText(text);
}

QString MainScreenViewController::fieldText(const QString& fieldName) const {
    const AdjustmentParameter* spec = sliderSpecNamed(fieldName);
    return spec ? settings_->field(*spec)->text() : QString();
}
