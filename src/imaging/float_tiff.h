#pragma once

#include <QString>
#include <opencv2/core.hpp>

// TIFFs of floating-point samples: Qt's reader sends them through libtiff's
// 8-bit conversion, which does not scale them (a grey of 0.5 comes out at
// 0.65, grey floats not at all). Their samples 0.0 to 1.0 are read here and
// scaled to 8 bits, as a viewer shows them.
bool isFloatTiff(const QString& path);
// RGBA premultiplied, 8 bits; empty when the file cannot be decoded.
cv::Mat decodeFloatTiff(const QString& path);
