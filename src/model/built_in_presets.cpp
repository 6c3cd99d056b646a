/*
 * Builds the editor's ten shipped presets from a table of values, one row per preset. Each row
 * becomes an HdrSettingObject through presetFrom(), and builtInPresets() then sets the few fields
 * the table has no column for. defaultHdrSetting() gives the record used when no preset is
 * selected, and renderPresetThumbnail() runs a preset's settings over a small picture to make its
 * list thumbnail.
 */
#include "model/built_in_presets.h"

#include <array>

#include "imaging/render_enhanced.h"

namespace {

// One column of the presets table.
struct PresetValues {
    // The title is copied as UTF-8 into the record's preset title, which restoreStep() later uses
    // to find the preset again.
    const char* title;
    // presetFrom() reads index i as the i-th group named here, so the columns must stay in this
    // order.
    std::array<bool, 9> switches;  // HDR, contrast correction, colour correction, smart tone,
                                   // radiance, colour mapping, colour filter, vignette, denoise
    float hdr, softness, highlight, shadow, contrast, exposure, brightness, sharpness, glow, temperature, tint,
        vibrance, gamma, hue, saturate;
};

// Names the switch values so that each table row reads as a row of on and off.
constexpr bool on = true, off = false;

// The numbers follow the float fields in declaration order; in "Bright Day", for example, hdr is
// 15, softness 0, highlight 50, shadow 25 and contrast -2, through to saturate 75.
const PresetValues kPresets[] = {
    {"Bright Day", {on, on, off, on, on, on, off, off, off}, 15, 0, 50, 25, -2, 12.5, -10, 0, 5, 10, 0, 0, 0, 0, 75},
    {"HDR Look", {on, off, on, on, on, on, off, off, off}, 15, 0, 100, 15, -1, 15, -10, 0, 0, 10, 0, 0, 0, 0, 50},
    {"Basic B/W", {on, on, off, on, on, on, off, on, off}, 15, 10, 100, 30, -20, 25, -50, 0, 0, 0, 0, -100, 5.5, 0, 0},
    {"Realistic Vivid", {on, off, on, on, on, on, off, off, off}, 15, 0, 100, -40, 0, 7.5, 0, 0, 0, -83, 0, 25, 0, 0, 50},
    {"Detailed", {on, off, off, on, on, off, off, off, off}, 40, 0, 20, 0, 0, 20, 0, 20, 0, 0, 0, 0, 0, 0, 50},
    {"Fiery Cinematic", {on, off, off, on, on, on, on, on, off}, 21, 20, 10, -3, 0, 0, -10, 50, 20, 0, 0, 0, 0, 0, 100},
    {"Smooth", {on, off, on, on, off, off, off, off, off}, 10, 0, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 50},
    {"Warm Sunset", {on, off, on, on, on, on, off, off, off}, 10, 5, 30, 15, 0, 15, 1.5, 0, 12, -100, 0, 10, -4.5, 0, 60},
    {"Sleepy forest", {on, off, off, off, off, on, on, off, off}, 30, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 60},
    {"Sunrise Glow", {on, off, on, on, on, on, off, off, off}, 10, 5, 30, 15, 0, 15, 1.5, 0, 70, -100, 0, 10, -4.5, 0, 60},
};

// Starts from the defaults of init(), so any field that is not set here, such as the per-colour
// saturations and vignette amounts, keeps its default value.
std::shared_ptr<HdrSettingObject> presetFrom(const PresetValues& v) {
    auto p = HdrSettingObject::init();
    p->setStrPresetTitle(QString::fromUtf8(v.title));
    p->setApplyHDR(v.switches[0]);
    p->setApplyContrastCorrection(v.switches[1]);
    p->setApplyColorCorrection(v.switches[2]);
    p->setApplySmartTone(v.switches[3]);
    p->setApplyImageRadiance(v.switches[4]);
    p->setApplyColorMapping(v.switches[5]);
    p->setApplyColorFilter(v.switches[6]);
    p->setApplyVignette(v.switches[7]);
    p->setApplyDenoise(v.switches[8]);
    p->setHdrAmount(v.hdr);
    p->setSoftnessAmmount(v.softness);
    p->setHighlightAmmount(v.highlight);
    p->setShadowAmmount(v.shadow);
    p->setContrastAmmount(v.contrast);
    p->setExposureAmmount(v.exposure);
    p->setBrightnessAmmount(v.brightness);
    p->setSharpnessAmmount(v.sharpness);
    p->setGlowAmmount(v.glow);
    p->setTempAmount(v.temperature);
    p->setTintAmount(v.tint);
    p->setVibranceAmmount(v.vibrance);
    p->setGammaAmount(v.gamma);
    p->setHueAmmount(v.hue);
    p->setSaturateAmmount(v.saturate);
    return p;
}

}  // namespace

// The patches below reach presets by position: 2 is "Basic B/W", 5 "Fiery Cinematic" and 8 "Sleepy
// forest", so reordering kPresets moves these settings onto other presets.
std::vector<std::shared_ptr<HdrSettingObject>> builtInPresets() {
    std::vector<std::shared_ptr<HdrSettingObject>> presets;
    for (const PresetValues& values : kPresets) presets.push_back(presetFrom(values));
    // The per-colour saturation of "Fiery Cinematic" and "Sleepy forest", and the
    // vignettes of "Basic B/W" and "Fiery Cinematic".
    auto& fiery = presets[5];
    // The loop calls each of the six per-colour saturation setters through a member pointer,
    // giving every colour 100.
    for (auto setter : {&HdrSettingObject::setRedColorAmmountSaturation, &HdrSettingObject::setGreenColorAmmountSaturation,
                        &HdrSettingObject::setBlueColorAmmountSaturation, &HdrSettingObject::setYellowColorAmmountSaturation,
                        &HdrSettingObject::setCyanColorAmmountSaturation, &HdrSettingObject::setVioletColorAmmountSaturation})
        ((*fiery).*setter)(100.0f);
    auto& forest = presets[8];
    // Only the blue, cyan and violet saturations drop to -100 in "Sleepy forest"; red, green and
    // yellow keep their defaults.
    forest->setBlueColorAmmountSaturation(-100.0f);
    forest->setCyanColorAmmountSaturation(-100.0f);
    forest->setVioletColorAmmountSaturation(-100.0f);
    presets[2]->setVignetteAmount(85.0f);
    presets[2]->setVignetteSizeAmmount(100.0f);
    fiery->setVignetteAmount(94.0f);
    fiery->setVignetteSizeAmmount(100.0f);
    return presets;
}

std::shared_ptr<HdrSettingObject> defaultHdrSetting() {
    auto setting = HdrSettingObject::init();
    // Seven groups are switched on; contrast correction and colour correction are not named, so
    // they keep their values from init().
    for (auto setter : {&HdrSettingObject::setApplyHDR, &HdrSettingObject::setApplySmartTone,
                        &HdrSettingObject::setApplyImageRadiance, &HdrSettingObject::setApplyColorMapping,
                        &HdrSettingObject::setApplyColorFilter, &HdrSettingObject::setApplyVignette,
                        &HdrSettingObject::setApplyDenoise})
        ((*setting).*setter)(true);
    return setting;
}

Image renderPresetThumbnail(const HdrSettingObject& preset, const Image& imgThumbnail) {
    // An empty source gives an empty image without calling the renderer.
    if (imgThumbnail.isNull()) return {};
    const Result<Image> thumbnail = renderEnhanced(imgThumbnail, preset.enhanceSettings(), QStringLiteral("VexloPresetImage.png"));
    // A failed render also gives an empty image, so the caller sees the same result as for a
    // missing picture.
    return thumbnail ? *thumbnail : Image();
}
