/*
 * Builds a scrolling column of adjustment groups and keeps it in step with an EnhanceSettings
 * value. Each group gets a switch, a heading, a reset button and a panel of slider rows taken from
 * sliderSpecs; group 4's rows are split over three colour pages, shown one at a time. Clicks,
 * drags and edits are not applied here but are re-emitted as signals naming the group, page or
 * parameter. display writes a settings value into the controls, and displays checks that the
 * controls show exactly that value.
 */
#include "editor/settings_panel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "widgets/gradient_slider.h"
#include "widgets/value_field.h"

namespace {

// Headings by group index, also used for each switch's accessible name and for the reset button's
// tooltip.
const char* const kGroupTitles[kAdjustmentGroups] = {"HDR", "Smart tone", "Image radiance", "Colour mapping", "Colour filter", "Vignette",
                                     "Noise reduction"};
const char* const kToggleNames[kAdjustmentGroups] = {"checkHDR", "btnRadioSmartTone", "btnRadioImageRadiance", "btnRadioColorMapping",
                                     "btnRadioColorFilter", "btnRadioVignette", "btnRadioDenoise"};

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight:bold;color:rgb(220,216,212)"));
    return label;
}

}  // namespace

SettingsPanel::SettingsPanel(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("scrollViewSettingContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 8, 12, 12);
    // These boxes are created before the sections, because section puts checkHDR_ in group 0's
    // header and the other two in group 0's panel.
    checkHDR_ = new QCheckBox(content);
    checkACE_ = new QCheckBox(QStringLiteral("Contrast enhancement"), content);
    checkColorEnhance_ = new QCheckBox(QStringLiteral("Colour enhancement"), content);
    checkACE_->setObjectName(QStringLiteral("checkACE"));
    checkColorEnhance_->setObjectName(QStringLiteral("checkColorEnhance"));
    // The HDR box serves as group 0's switch for display and groupSwitch, but its clicks reach
    // checkBoxTapped rather than toggleTapped.
    toggles_[0] = checkHDR_;
    // The stretch keeps the groups at the top when they are shorter than the view.
    for (int group = 0; group < kAdjustmentGroups; ++group) column->addWidget(section(content, group, kGroupTitles[group]));
    column->addStretch(1);
    setWidget(content);
    for (QCheckBox* box : {checkHDR_, checkACE_, checkColorEnhance_})
        connect(box, &QCheckBox::clicked, this, &SettingsPanel::checkBoxTapped);
    // This must run after group 4 has made the page buttons; the Saturation page shows until
    // display sets the mode.
    showColourPage(1);
}

QWidget* SettingsPanel::section(QWidget* parent, int group, const QString& title) {
    auto* box = new QWidget(parent);
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 10, 0, 4);
    auto* header = new QHBoxLayout;
    if (group == 0) {
        checkHDR_->setObjectName(QStringLiteral("checkHDR"));
        checkHDR_->setAccessibleName(title);
        header->addWidget(checkHDR_);
    } else {
        auto* toggle = new QCheckBox(box);
        toggle->setObjectName(QLatin1String(kToggleNames[group]));
        toggles_[group] = toggle;
        toggle->setAccessibleName(title);
        header->addWidget(toggle);
        connect(toggle, &QCheckBox::clicked, this, [this, group] { emit toggleTapped(group); });
    }
    header->addWidget(heading(title, box), 1);
    auto* reset = new QToolButton(box);
    reset->setIcon(QIcon(QStringLiteral(":/icons/reset.svg")));
    reset->setAutoRaise(true);
    reset->setToolTip(QStringLiteral("Reset %1").arg(title));
    reset->setAccessibleName(reset->toolTip());
    // Named btnReset plus the group index, for example btnReset4 for the colour filter.
    reset->setObjectName(QStringLiteral("btnReset%1").arg(group));
    connect(reset, &QToolButton::clicked, this, [this, group] { emit resetTapped(group); });
    header->addWidget(reset);
    rows->addLayout(header);

    auto* panel = new QWidget(box);
    // Kept so that display can enable or disable all of a group's controls together.
    panels_[group] = panel;
    auto* grid = new QVBoxLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    if (group == 0) {
        grid->addWidget(checkACE_);
        grid->addWidget(checkColorEnhance_);
    }
    // The colour filter's panel holds three pages, each with a margin-free vertical layout, under
    // checkable buttons that only emit pageTapped; showColourPage changes the page shown.
    if (group == 4) {
        auto* tabs = new QHBoxLayout;
        const char* pages[3] = {"Hue", "Saturation", "Luminance"};
        const char* tips[3] = {"Adjust Hue", "Adjust Saturation", "Adjust Luminance"};
        for (int page = 0; page < 3; ++page) {
            pageButtons_[page] = new QToolButton(panel);
            pageButtons_[page]->setText(QLatin1String(pages[page]));
            pageButtons_[page]->setToolTip(QLatin1String(tips[page]));
            pageButtons_[page]->setCheckable(true);
            tabs->addWidget(pageButtons_[page]);
            connect(pageButtons_[page], &QToolButton::clicked, this, [this, page] { emit pageTapped(page); });
            colourBoxes_[page] = new QWidget(panel);
            new QVBoxLayout(colourBoxes_[page]);
            colourBoxes_[page]->layout()->setContentsMargins(0, 0, 0, 0);
        }
        grid->addLayout(tabs);
        for (QWidget* page : colourBoxes_) grid->addWidget(page);
    }
    // Specs of other groups are skipped. A spec with a colour page goes into that page, so
    // sliderSpecs' order sets the order of the rows.
    for (const AdjustmentParameter& spec : sliderSpecs())
        if (spec.group == group) addSliderRow(spec.colourPage >= 0 ? colourBoxes_[spec.colourPage] : panel, spec);
    rows->addWidget(panel);
    return box;
}

void SettingsPanel::addSliderRow(QWidget* panel, const AdjustmentParameter& spec) {
    // The label and the value field share the top row; the slider spans both columns below them.
    auto* row = new QGridLayout;
    auto* label = new QLabel(QLatin1String(spec.label), panel);
    auto* field = new ValueField(panel);
    field->setObjectName(QLatin1String(spec.field));
    auto* slider = new GradientSlider(spec.trackTag, spec.minimum(), spec.maximum(), panel);
    slider->setObjectName(QLatin1String(spec.slider));
    slider->setAccessibleName(label->text());
    field->setAccessibleName(label->text() + QStringLiteral(" value"));
    row->addWidget(label, 0, 0);
    row->addWidget(field, 0, 1, Qt::AlignRight);
    row->addWidget(slider, 1, 0, 1, 2);
    // section gives both the panels and the colour pages a QVBoxLayout, and this cast relies on
    // that.
    qobject_cast<QVBoxLayout*>(panel->layout())->addLayout(row);
    sliders_[spec.slider] = slider;
    fields_[spec.slider] = field;
    // The connections keep this pointer, so the spec must outlive the panel's widgets.
    const AdjustmentParameter* s = &spec;
    // While the slider is dragged, the field shows the value in the same format that display uses.
    connect(slider, &GradientSlider::moving, field, [field, s](float v) { field->setText(formatted(s->refreshFormat, v)); });
    connect(slider, &GradientSlider::moving, this, [this, s](float v) { emit sliderMoving(s, v); });
    connect(slider, &GradientSlider::released, this, [this, s] { emit sliderReleased(s); });
    connect(slider, &GradientSlider::resetRequested, this, [this, s] { emit sliderResetRequested(s); });
    connect(field, &ValueField::editingFinished, this, [this, s] { emit fieldEdited(s); });
    connect(field, &ValueField::arrowReleased, this, [this, s](bool up) { emit fieldArrow(s, up); });
}

QAbstractButton* SettingsPanel::groupSwitch(int group) const { return group >= 0 && group < kAdjustmentGroups ? toggles_[group] : nullptr; }

void SettingsPanel::showColourPage(int page) {
    // Any page other than 0 or 1 shows page 2: a mode of 5 shows Luminance.
    page_ = page == 0 || page == 1 ? page : 2;
    for (int p = 0; p < 3; ++p) {
        pageButtons_[p]->setChecked(p == page_);
        colourBoxes_[p]->setVisible(p == page_);
    }
}

void SettingsPanel::display(const EnhanceSettings& settings) {
    // setChecked does not emit clicked, so writing the settings here raises none of the check
    // boxes' tap signals.
    checkColorEnhance_->setChecked(settings.applyColorCorrection.boolValue());
    checkACE_->setChecked(settings.applyContrastCorrection.boolValue());
    for (int group = 0; group < kAdjustmentGroups; ++group) {
        // The :: selects the free groupSwitch, which names the group's switch setting; inside this
        // class the unqualified name would find the member groupSwitch.
        const bool on = (settings.*::groupSwitch(group)).boolValue();
        toggles_[group]->setChecked(on);
        panels_[group]->setEnabled(on);
    }
    for (const AdjustmentParameter& spec : sliderSpecs()) {
        const float value = (settings.*spec.setting).floatValue();
        slider(spec)->setValue(value);
        field(spec)->setText(formatted(spec.refreshFormat, value));
    }
    showColourPage(settings.colorFilterMode.intValue());
}

bool SettingsPanel::displays(const EnhanceSettings& settings) const {
    bool agree = checkColorEnhance_->isChecked() == settings.applyColorCorrection.boolValue() &&
                 checkACE_->isChecked() == settings.applyContrastCorrection.boolValue();
    for (int group = 0; group < kAdjustmentGroups; ++group) {
        const bool on = (settings.*::groupSwitch(group)).boolValue();
        // isEnabledTo(this) reads the panel's own enabled state and ignores whether the settings
        // panel or its parents are disabled.
        agree = agree && toggles_[group]->isChecked() == on && panels_[group]->isEnabledTo(this) == on;
    }
    for (const AdjustmentParameter& spec : sliderSpecs()) {
        const float value = (settings.*spec.setting).floatValue();
        // Slider values compare by exact float equality, and the field's text must match the
        // formatted value.
        agree = agree && slider(spec)->value() == value && field(spec)->text() == formatted(spec.refreshFormat, value);
    }
    const int page = settings.colorFilterMode.intValue();
    // The page is mapped the same way as in showColourPage.
    return agree && page_ == (page == 0 || page == 1 ? page : 2);
}
