#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include "engine/hdr_step.h"
#include "imaging/enhance_settings.h"
#include "imaging/image.h"
#include "imaging/raster.h"
#include "imaging/result.h"

// The HDR step's clip limit for an HDR amount as a settings record and the
// editor's slider hold it: the amount truncated, then a tenth of it (15 gives 1).
int hdrSigmaOf(float amount);
// The HDR step a settings record asks for: its three switches and its amount.
slrmsr::HdrStepSwitches hdrStepOf(const EnhanceSettings& settings);

// The adjustment chain over the HDR step's result (the whole photo), rounded
// to bytes with the dither of the photo's pixels. A picture at its own pixels
// is rendered in bands (see renderChainView), a preview's at its density whole.
Result<Image> renderChain(const Image& hdrResult, const EnhanceSettings& settings);
// A picture enhanced as every program shows and writes it: the HDR step the
// settings ask for, then the adjustment chain. `stepName` (the photo's file
// name) names the step's temporary files. A caller that keeps the step's
// result and re-runs only the chain calls the two halves itself.
Result<Image> renderEnhanced(const Image& image, const EnhanceSettings& settings, const QString& stepName);

// The chain's result for `region` of the photo exactly as renderChain of the
// whole photo has it there: the chain runs over the region and the margin its
// filters read, from a corner on their grid, with the whole photo's radii,
// vignette and dither. `hdrWhole` is the HDR step's result for the whole photo.
// A stop requested through `stop` ends it between two filters with kChainStopped.
Result<Image> renderChainPart(const Image& hdrWhole, const EnhanceSettings& settings, QRect region,
                              const std::stop_token& stop = {});
// That part on a screen of `pixels`, averaged down by area.
Result<Image> renderChainView(const Image& hdrWhole, const EnhanceSettings& settings, QRect region, QSize pixels,
                              const std::stop_token& stop = {});
extern const QString kChainStopped;

// The chain's result as a file of `bitsPerChannel` (8 or 16) stores it: the
// dithered bytes of renderChain, or 16 bits per channel rounded once.
Result<Raster> renderChainRaster(const Image& hdrResult, const EnhanceSettings& settings, int bitsPerChannel);
// renderEnhanced, as a file of `bitsPerChannel` stores it.
Result<Raster> renderEnhancedRaster(const Image& image, const EnhanceSettings& settings, const QString& stepName,
                                    int bitsPerChannel);
