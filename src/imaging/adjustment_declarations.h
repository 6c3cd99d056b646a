#pragma once

// Every adjustment parameter, declared once. The settings record's fields,
// the archive's key order, the settings panel's sliders and group switches,
// the range every reader checks and the filter chain's unit conversions are
// all derived from these rows: a new slider is one row here and its step in
// the filter chain.
//
// Groups (the panel's sections, each with its switch): 0 HDR, 1 smart tone,
// 2 radiance, 3 colour mapping, 4 colour filter, 5 vignette, 6 noise
// reduction; -1 none.

// The on/off switches, first in the record:
//   S(name, setter, initial, archived, group)
// `archived` is the position among the archive's numbers.
#define TONAVEX_ADJUSTMENT_SWITCHES(S)                         \
    S(applyHDR, setApplyHDR, true, 0, 0)                       \
    S(applyContrastCorrection, setApplyContrastCorrection, false, 2, -1) \
    S(applyColorCorrection, setApplyColorCorrection, false, 1, -1) \
    S(applySmartTone, setApplySmartTone, false, 3, 1)          \
    S(applyImageRadiance, setApplyImageRadiance, false, 4, 2)  \
    S(applyColorMapping, setApplyColorMapping, false, 5, 3)    \
    S(applyColorFilter, setApplyColorFilter, false, 6, 4)      \
    S(applyVignette, setApplyVignette, false, 7, 5)            \
    S(applyDenoise, setApplyDenoise, false, 8, 6)

// The amounts, in the settings panel's order:
//   A(name, setter, initial, onOpen, archived, minimum, maximum, group, colourPage,
//     slider, field, label, track, refreshFormat, editFormat, toFilter)
// `onOpen` is the slider's value when a photo is opened; `colourPage` the
// per-colour page (0 hue, 1 saturation, 2 luminance; -1 elsewhere); `track`
// the slider's colours; `toFilter(value, width)` the filter's input, with the
// reason for its unit in the comment above the row. A row without a slider
// has null names.
#define TONAVEX_ADJUSTMENT_AMOUNTS(A)                                                                          \
    /* The HDR step's clip limit is a tenth of it; the step, not the chain, reads it. */                      \
    A(HdrAmount, setHdrAmount, 15.0f, 15, 23, 10, 100, 0, -1, "sliderHDRAmount", "txtHdrAmount", "Amount", 0,  \
      k2, k2, nullptr)                                                                                         \
    /* A blur radius in pixels, 1 at 50 on a 700-pixel-wide picture. */                                       \
    A(softnessAmmount, setSoftnessAmmount, 0.0f, 0, 9, 0, 100, 0, -1, "sliderSoftness", "txtSoftness",         \
      "Softness", 4, k2, k2, [](float v, float w) { return v * float(w / 700.0) / 50.0f; })                    \
    /* A contrast factor around 1: the full slider is one eighth more or less. */                             \
    A(contrastAmmount, setContrastAmmount, 0.0f, 0, 12, -100, 100, 1, -1, "sliderContrast", "txtContrast",     \
      "Contrast", 4, k2, k2, [](float v, float) { return float(v / 800.0 + 1.0); })                            \
    /* The highlight amount the filter takes from 0 to 1. */                                                   \
    A(highlightAmmount, setHighlightAmmount, 100.0f, 100, 18, 0, 100, 1, -1, "sliderHighlights",              \
      "txtHightlights", "Highlights", 4, k2, k2, [](float v, float) { return v / 100; })                      \
    /* The shadow amount the filter takes from -1 to 1. */                                                     \
    A(shadowAmmount, setShadowAmmount, 0.0f, 0, 19, -100, 100, 1, -1, "sliderShadows", "txtShadows",          \
      "Shadows", 4, k2, k2, [](float v, float) { return v / 100; })                                            \
    /* Stops of exposure: the full slider is four either way. */                                               \
    A(exposureAmmount, setExposureAmmount, 0.0f, 0, 10, -100, 100, 2, -1, "sliderExposure", "txtExposure",     \
      "Exposure", 4, k2, k2, [](float v, float) { return v / 25; })                                            \
    /* A brightness offset: the full slider is a tenth of the range either way. */                            \
    A(brightnessAmmount, setBrightnessAmmount, 0.0f, 0, 11, -100, 100, 2, -1, "sliderBrightness",             \
      "txtBrightness", "Brightness", 4, "%.2lf", k2, [](float v, float) { return v / 1000; })                  \
    /* Sharpness scaled with the picture, 2 at full on a 700-pixel-wide one. */                               \
    A(sharpnessAmmount, setSharpnessAmmount, 0.0f, 0, 14, 0, 100, 2, -1, "sliderSharpen", "txtSharpen",        \
      "Sharpen", 7, k2, k2, [](float v, float w) { return v * float(w / 700.0) / 50.0f; })                     \
    /* The glow's strength, 10 at full. */                                                                     \
    A(glowAmmount, setGlowAmmount, 0.0f, 0, 24, 0, 100, 2, -1, "sliderGlow", "txtGlow", "Glow", 7, k2, k2,     \
      [](float v, float) { return v / 10; })                                                                   \
    /* A target white point in kelvin around daylight, 2500 either way. */                                     \
    A(tempAmount, setTempAmount, 0.0f, 0, 20, -100, 100, 3, -1, "sliderTemp", "txtTemp", "Temperature", 1,     \
      "%.0f", "%.0f", [](float v, float) { return float(v / 0.04 + 6500); })                                   \
    /* A green-magenta shift, 400 either way. */                                                               \
    A(tintAmount, setTintAmount, 0.0f, 0, 21, -100, 100, 3, -1, "sliderTint", "txtTint", "Tint", 2, "%.0f",    \
      "%.0f", [](float v, float) { return v * 4; })                                                            \
    /* The vibrance amount the filter takes from -1 to 1. */                                                   \
    A(vibranceAmmount, setVibranceAmmount, 0.0f, 0, 16, -100, 100, 3, -1, "sliderVibrance", "txtVibrance",     \
      "Vibrance", 3, k2, k2, [](float v, float) { return v / 100; })                                           \
    /* A power around 1; below -25 it would turn negative. */                                                  \
    A(gammaAmount, setGammaAmount, 0.0f, 0, 22, -20, 20, 3, -1, "sliderGamma", "txtGamma", "Gamma", 4, k2, k2, \
      [](float v, float) { return float(v / 25.0 + 1.0); })                                                    \
    /* A hue angle in radians: the full slider turns a little less than half way. */                          \
    A(hueAmmount, setHueAmmount, 0.0f, 0, 17, -100, 100, 3, -1, "sliderHue", "txtHue", "Hue", 5, k2, k2,       \
      [](float v, float) { return float(v / 114.65); })                                                        \
    /* A saturation factor: 50 leaves the colours as they are. */                                              \
    A(saturateAmmount, setSaturateAmmount, 50, 50, 13, 0, 100, 3, -1, "sliderSaturation", "txtSaturation",     \
      "Saturation", 3, k2, k2, [](float v, float) { return v / 50; })                                          \
    /* The per-colour page shown, not an amount. */                                                            \
    A(colorFilterMode, setColorFilterMode, 0, 0, 25, 0, 2, 4, -1, nullptr, nullptr, nullptr, 0, k2, k2, nullptr) \
    /* The per-colour amounts go to their step as they are. */                                                 \
    TONAVEX_COLOUR_AMOUNTS(A, Hue, 0, 26)                                                                      \
    TONAVEX_COLOUR_AMOUNTS(A, Saturation, 1, 32)                                                               \
    TONAVEX_COLOUR_AMOUNTS(A, Luminance, 2, 38)                                                                \
    /* The vignette's strength the filter takes from 0 to 1. */                                                \
    A(vignetteAmount, setVignetteAmount, 0.0f, 0, 44, 0, 100, 5, -1, "sliderVignetteAmount",                   \
      "txtVignetteAmount", "Amount", 4, k2, k2, [](float v, float) { return v / 100; })                        \
    /* The vignette's radius in pixels: half the picture's width at full. */                                   \
    A(vignetteSizeAmmount, setVignetteSizeAmmount, 0.0f, 20, 45, 0, 100, 5, -1, "sliderVignetteSize",          \
      "txtVignetteSize", "Size", 7, k2, k2, [](float v, float w) { return float(v * (w / 200.0)); })           \
    /* The noise level the filter takes, a tenth at full. */                                                   \
    A(denoiseAmmount, setDenoiseAmmount, 0.0f, 0, 15, 0, 100, 6, -1, "sliderDenoise", "txtDenoise",            \
      "Noise reduction", 7, "%.03f", k2, [](float v, float) { return v / 1000; })

// The six per-colour amounts of one page, red to violet, from archive position `at`.
#define TONAVEX_COLOUR_AMOUNTS(A, kind, page, at)                                                              \
    A(redColorAmmount##kind, setRedColorAmmount##kind, 0.0f, 0, at, -100, 100, 4, page,                        \
      "sliderRedColor" #kind, "txtRedColor" #kind, "Red", 8, k2, k2, kAsItIs)                                  \
    A(greenColorAmmount##kind, setGreenColorAmmount##kind, 0.0f, 0, at + 1, -100, 100, 4, page,                \
      "sliderGreenColor" #kind, "txtGreenColor" #kind, "Green", 9, k2, k2, kAsItIs)                            \
    A(blueColorAmmount##kind, setBlueColorAmmount##kind, 0.0f, 0, at + 2, -100, 100, 4, page,                  \
      "sliderBlueColor" #kind, "txtBlueColor" #kind, "Blue", 10, k2, k2, kAsItIs)                              \
    A(yellowColorAmmount##kind, setYellowColorAmmount##kind, 0.0f, 0, at + 3, -100, 100, 4, page,              \
      "sliderYellowColor" #kind, "txtYellowColor" #kind, "Yellow", 11, k2, k2, kAsItIs)                        \
    A(cyanColorAmmount##kind, setCyanColorAmmount##kind, 0.0f, 0, at + 4, -100, 100, 4, page,                  \
      "sliderCyanColor" #kind, "txtCyanColor" #kind, "Cyan", 12, k2, k2, kAsItIs)                              \
    A(violetColorAmmount##kind, setVioletColorAmmount##kind, 0.0f, 0, at + 5, -100, 100, 4, page,              \
      "sliderVioletColor" #kind, "txtVioletColor" #kind, "Violet", 13, k2, k2, kAsItIs)
