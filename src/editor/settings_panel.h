#pragma once

#include <QScrollArea>
#include <map>

#include "editor/slider_specs.h"

class QAbstractButton;
class QCheckBox;
class QToolButton;
class GradientSlider;
class ValueField;

// The settings panel's controls, built from the slider table: the engine
// check boxes, one section per group with its toggle and reset button, each
// slider with its value field, and the per-colour pages. It only reports
// what the user did; the editor decides what follows.
class SettingsPanel : public QScrollArea {
    Q_OBJECT
public:
    explicit SettingsPanel(QWidget* parent = nullptr);

    GradientSlider* slider(const AdjustmentParameter& spec) const { return sliders_.at(spec.slider); }
    ValueField* field(const AdjustmentParameter& spec) const { return fields_.at(spec.slider); }
    QCheckBox* checkHDR() const { return checkHDR_; }
    QCheckBox* checkACE() const { return checkACE_; }
    QCheckBox* checkColorEnhance() const { return checkColorEnhance_; }
    // The switch of a group: 0 the HDR check box, 1 to 6 the group toggles.
    QAbstractButton* groupSwitch(int group) const;
    void showColourPage(int page);  // 0 hue, 1 saturation, anything else luminance
    int shownColourPage() const { return page_; }
    // Every control shows `settings`: the check boxes, the section toggles
    // and which sections are enabled, the sliders, their fields and the colour page.
    void display(const EnhanceSettings& settings);
    // Whether every control shows `settings` as display() writes them.
    bool displays(const EnhanceSettings& settings) const;

signals:
    void sliderReleased(const AdjustmentParameter* spec);
    // The knob moves under the mouse or a held key; the value is not taken yet.
    void sliderMoving(const AdjustmentParameter* spec, float value);
    void fieldEdited(const AdjustmentParameter* spec);
    void fieldArrow(const AdjustmentParameter* spec, bool up);
    void sliderResetRequested(const AdjustmentParameter* spec);
    void checkBoxTapped();
    void toggleTapped(int group);
    void resetTapped(int group);
    void pageTapped(int page);

private:
    QWidget* section(QWidget* parent, int group, const QString& title);
    void addSliderRow(QWidget* panel, const AdjustmentParameter& spec);

    std::map<std::string, GradientSlider*> sliders_;
    std::map<std::string, ValueField*> fields_;
    QCheckBox *checkHDR_, *checkACE_, *checkColorEnhance_;
    QAbstractButton* toggles_[kAdjustmentGroups] = {};
    QWidget* panels_[kAdjustmentGroups] = {};
    QWidget* colourBoxes_[3] = {};
    QToolButton* pageButtons_[3] = {};
    int page_ = 1;
};
