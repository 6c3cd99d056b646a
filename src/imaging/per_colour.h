#pragma once

#include <vector>

#include "imaging/filters/filter_image.h"
#include "imaging/image.h"

// A colour handed to the per-colour adjustments. The five named colours are
// recognised by identity (only the objects these functions return count);
// any other colour by its components, which only violet's match.
class BandColour {
public:
    static const BandColour& red();
    static const BandColour& yellow();
    static const BandColour& green();
    static const BandColour& cyan();
    static const BandColour& blue();
    // A colour with components 0 to 255; (255, 0, 1) is violet.
    static BandColour calibrated(double red, double green, double blue, double alpha);

    double redComponent() const { return red_; }
    double greenComponent() const { return green_; }
    double blueComponent() const { return blue_; }

private:
    BandColour(double r, double g, double b) : red_(r), green_(g), blue_(b) {}
    double red_, green_, blue_;
};

// Per-colour hue, saturation and luminance: each changes only the pixels
// whose hue lies in the colour's window, in proportion to their chroma
// (max - min of the components): pure colours take the whole step, greys,
// white and black none. All other pixels are copied.
namespace PerColour {

// Hue, saturation and lightness (0..1) of 0..255 components; null outputs are skipped.
void RGB2HSL(float red, float green, float blue, float* hue, float* saturation, float* lightness);
float getMinHueLimitForColor(const BandColour& colour);
float getMaxHueLimitForColor(const BandColour& colour);
bool inWindow(const BandColour& colour, float hue);

Image hueAdjustWithColor(const Image& image, const BandColour& colour, float amount);
Image saturationAdjustWithColor(const Image& image, const BandColour& colour, float amount);
Image LuminanceAdjustWithColor(const Image& image, const BandColour& colour, float amount);

// Several adjustments applied in one pass over the picture, each pixel taking
// them in order: the same result as calling them one after the other, since
// each looks at one pixel only.
struct Step {
    enum class Kind { Hue, Saturation, Luminance };
    Kind kind;
    const BandColour* colour;
    float amount;
};
// The steps as one per-pixel step of the filters (linear premultiplied floats).
PixelOp stepsOp(const std::vector<Step>& steps);
Image applySteps(const Image& image, const std::vector<Step>& steps);

}  // namespace PerColour
