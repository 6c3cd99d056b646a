#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

#include "imaging/result.h"

// How many bytes of pixels one picture may make a decoder allocate. A small
// file may claim billions of pixels: every decoder asks before it allocates,
// with the size the file's header declares, and the refusal says why.
class PixelLimit {
public:
    explicit PixelLimit(qint64 bytes) : bytes_(bytes) {}

    // False, and the reason kept, when `width` x `height` pixels of
    // `bytesPerPixel` (RGBA at 8 bits: 4) exceed the limit.
    bool admits(qint64 width, qint64 height, int bytesPerPixel = 4) {
        if (width <= 0 || height <= bytes_ / bytesPerPixel / width) return true;  // divided: two 32-bit sizes overflow a product
        refusal_ = Failure{QStringLiteral("is too large (%1 × %2 pixels)").arg(width).arg(height)};
        return false;
    }
    const std::optional<Failure>& refusal() const { return refusal_; }

private:
    qint64 bytes_;
    std::optional<Failure> refusal_;
};
