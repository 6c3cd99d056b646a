#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <memory>
#include <opencv2/core.hpp>

#include "imaging/result.h"

// What a picture's numbers mean, as a colour management profile. Pictures in
// memory are sRGB: a picture read with another profile is converted on intake
// (relative colorimetric, black point compensated), and a picture written with
// another profile is converted into it, so a file never carries a profile that
// does not describe its numbers.
class ColourProfile {
public:
    // How a channel's number becomes light: the curves of the files we meet.
    enum class Transfer { Srgb, Bt709, Linear, Power };
    // A display's colours: its white and primaries as CIE xy chromaticities.
    struct Primaries {
        std::array<double, 2> white, red, green, blue;
    };
    static const Primaries kSrgbPrimaries;

    // An embedded ICC profile; a failure when it cannot be parsed or does not
    // describe RGB numbers.
    static Result<ColourProfile> fromIcc(const QByteArray& icc);
    // A profile made from chromaticities and a curve (PNG gAMA/cHRM, HEIF nclx),
    // described as `name`; `exponent` is the decoding power of Transfer::Power.
    static ColourProfile fromPrimaries(const Primaries& primaries, const QString& name, Transfer transfer, double exponent = 1.0);
    static ColourProfile srgb();

    // The ICC bytes a written file embeds.
    QByteArray icc() const;
    // True when converting to or from sRGB changes no 8-bit value by more
    // than one: the profile is sRGB in all but its name.
    bool matchesSrgb() const { return matchesSrgb_; }

    // In place, for CV_8UC4 premultiplied or CV_16UC4 straight RGBA.
    void convertToSrgb(cv::Mat& rgba) const;
    void convertFromSrgb(cv::Mat& rgba) const;

private:
    explicit ColourProfile(std::shared_ptr<void> profile);
    void convert(cv::Mat& rgba, bool toSrgb) const;

    std::shared_ptr<void> profile_;  // cmsHPROFILE, closed with its last copy
    bool matchesSrgb_ = false;
};
