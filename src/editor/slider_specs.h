#pragma once

#include <QString>
#include <vector>

#include "imaging/adjustment_parameters.h"

// The settings panel's sliders: the declared parameters that have one, in
// the panel's order, the HDR amount first.
const std::vector<AdjustmentParameter>& sliderSpecs();
const AdjustmentParameter* sliderSpecNamed(const QString& sliderOrField);

// The field's value kept within the slider's range (comparisons in double,
// a bound that replaces it converted to a float).
float clampToSlider(const AdjustmentParameter& spec, float value);
// One arrow-key step: a twentieth of the range, not clamped.
float steppedValue(const AdjustmentParameter& spec, float value, bool up);
QString formatted(const char* format, float value);
