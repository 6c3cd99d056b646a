/*
 * Wraps Little CMS profiles so pictures can be converted between a file's colour profile and the
 * sRGB they are kept in while in memory. A profile comes from embedded ICC bytes, from
 * chromaticities and a transfer curve, or is the one shared sRGB profile. The constructor probes
 * each profile once against sRGB and records whether it can be treated as sRGB; conversions of
 * such profiles do no work at all. Each other conversion builds a fresh uncached transform and
 * runs it in place, row by row, across threads. Written ICC bytes get a fixed creation date.
 */
#include "imaging/colour/colour_profile.h"

#include <lcms2.h>

#include <opencv2/core/utility.hpp>
#include <vector>

namespace {

using Handle = std::shared_ptr<void>;

// Ties the profile's lifetime to the shared handle so that the last copy closes it. A null profile
// from a failed open or create becomes an empty handle, which callers test for instead.
Handle own(cmsHPROFILE profile) {
    return profile ? Handle(profile, [](void* p) { cmsCloseProfile(static_cast<cmsHPROFILE>(p)); }) : Handle();
}

Handle srgbHandle() {
    // Built once on first use and shared by every sRGB ColourProfile and by every transform to or
    // from sRGB; each call returns another owner of the same handle.
    static const Handle srgb = own(cmsCreate_sRGBProfile());
    return srgb;
}

struct TransformCloser {
    void operator()(void* transform) const { cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform)); }
};
using Transform = std::unique_ptr<void, TransformCloser>;

// Several threads share one transform, which its cache would make unsafe.
Transform transformBetween(const Handle& from, const Handle& to, cmsUInt32Number format) {
    // Source and destination use the same pixel layout, so a conversion can write over its own
    // input. An empty Transform comes back when Little CMS cannot build one, and callers check for
    // that.
    return Transform(cmsCreateTransform(static_cast<cmsHPROFILE>(from.get()), format, static_cast<cmsHPROFILE>(to.get()),
                                        format, INTENT_RELATIVE_COLORIMETRIC,
                                        cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_COPY_ALPHA | cmsFLAGS_NOCACHE));
}

// Depth alone picks the layout: CV_16U gives straight 16-bit RGBA and anything else gives
// premultiplied 8-bit, so convert asserts the type before it gets here.
cmsUInt32Number formatOf(const cv::Mat& rgba) { return rgba.depth() == CV_16U ? TYPE_RGBA_16 : TYPE_RGBA_8_PREMUL; }

// Every 8-bit grey and a coarse grid of colours: enough to tell an sRGB
// profile under another name from a display that differs.
bool keepsEveryLevel(const Handle& profile) {
    const Transform transform = transformBetween(profile, srgbHandle(), TYPE_RGB_8);
    // A profile that cannot be converted to sRGB is never treated as sRGB.
    if (!transform) return false;
    std::vector<cv::Vec3b> probes;
    for (int v = 0; v < 256; ++v) probes.emplace_back(v, v, v);
    // Steps of 17 give 16 levels per channel (0, 17 … 255), so 4096 colours follow the 256 greys,
    // and all 4352 probes go through in one call.
    for (int r = 0; r < 256; r += 17)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 17) probes.emplace_back(r, g, b);
    std::vector<cv::Vec3b> converted(probes.size());
    cmsDoTransform(transform.get(), probes.data(), converted.data(), cmsUInt32Number(probes.size()));
    for (size_t i = 0; i < probes.size(); ++i)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(probes[i][c]) - int(converted[i][c])) > 1) return false;
    return true;
}

cmsToneCurve* curveOf(ColourProfile::Transfer transfer, double exponent) {
    // IEC 61966-2-1 and ITU-R BT.709, as Y = (aX + b)^g above d and cX below.
    static const cmsFloat64Number kSrgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    static const cmsFloat64Number kBt709[5] = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
    switch (transfer) {
    case ColourProfile::Transfer::Srgb: return cmsBuildParametricToneCurve(nullptr, 4, kSrgb);
    case ColourProfile::Transfer::Bt709: return cmsBuildParametricToneCurve(nullptr, 4, kBt709);
    case ColourProfile::Transfer::Linear: return cmsBuildGamma(nullptr, 1.0);
    case ColourProfile::Transfer::Power: return cmsBuildGamma(nullptr, exponent);
    }
    return nullptr;
}

// A profile made here carries the time it was made: one fixed date instead
// makes the same picture give the same file on every run.
void stampFixedDate(QByteArray& icc) {
    constexpr int kDateAt = 24;
    static const char kDate[12] = {'\x07', '\xea', 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};  // 2026-01-01 00:00:00
    // Bytes 24 to 35 of the ICC header hold the creation date. Output shorter than that is
    // returned unchanged.
    if (icc.size() >= kDateAt + 12) std::copy(std::begin(kDate), std::end(kDate), icc.begin() + kDateAt);
}

// A profile written into a file names what it is, or viewers show a made-up name.
void describe(cmsHPROFILE profile, const QString& name) {
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(text, "en", "US", name.toLatin1().constData());
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
    cmsMLUfree(text);
}

}  // namespace

const ColourProfile::Primaries ColourProfile::kSrgbPrimaries{{0.3127, 0.3290}, {0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};

// Every profile, sRGB included, is probed here exactly once, so matchesSrgb_ stays fixed for this
// object and all its copies.
ColourProfile::ColourProfile(std::shared_ptr<void> profile)
    : profile_(std::move(profile)), matchesSrgb_(keepsEveryLevel(profile_)) {}

Result<ColourProfile> ColourProfile::fromIcc(const QByteArray& icc) {
    // A parse failure, a non-RGB colour space and a profile with no usable conversion each give
    // their own message, and they are checked in that order.
    Handle profile = own(cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size())));
    if (!profile) return Failure{QStringLiteral("its colour profile cannot be read")};
    const auto handle = static_cast<cmsHPROFILE>(profile.get());
    if (cmsGetColorSpace(handle) != cmsSigRgbData)
        return Failure{QStringLiteral("its colour profile does not describe RGB colours")};
    // The probe transform is built and dropped at once. It only proves that a conversion to sRGB
    // exists before the profile is accepted.
    if (!cmsIsIntentSupported(handle, INTENT_RELATIVE_COLORIMETRIC, LCMS_USED_AS_INPUT) || !transformBetween(profile, srgbHandle(), TYPE_RGB_8))
        return Failure{QStringLiteral("its colour profile cannot convert its colours")};
    return ColourProfile(std::move(profile));
}

ColourProfile ColourProfile::fromPrimaries(const Primaries& primaries, const QString& name, Transfer transfer, double exponent) {
    const cmsCIExyY white{primaries.white[0], primaries.white[1], 1.0};
    const auto xyY = [](const std::array<double, 2>& xy) { return cmsCIExyY{xy[0], xy[1], 1.0}; };
    const cmsCIExyYTRIPLE triple{xyY(primaries.red), xyY(primaries.green), xyY(primaries.blue)};
    // One curve serves all three channels.
    cmsToneCurve* curve = curveOf(transfer, exponent);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    Handle profile = own(cmsCreateRGBProfile(&white, &triple, curves));
    cmsFreeToneCurve(curve);
    // When Little CMS cannot build a profile from these values, the picture is treated as sRGB
    // instead of failing.
    if (!profile) return srgb();
    describe(static_cast<cmsHPROFILE>(profile.get()), name);
    return ColourProfile(std::move(profile));
}

ColourProfile ColourProfile::srgb() { return ColourProfile(srgbHandle()); }

QByteArray ColourProfile::icc() const {
    const auto handle = static_cast<cmsHPROFILE>(profile_.get());
    cmsUInt32Number size = 0;
    // The first call, with no buffer, only asks for the size; the second fills a buffer of that
    // size. If either call fails, the result is empty bytes.
    if (!cmsSaveProfileToMem(handle, nullptr, &size)) return {};
    QByteArray bytes(qsizetype(size), '\0');
    if (!cmsSaveProfileToMem(handle, bytes.data(), &size)) return {};
    stampFixedDate(bytes);
    return bytes;
}

void ColourProfile::convertToSrgb(cv::Mat& rgba) const { convert(rgba, true); }
void ColourProfile::convertFromSrgb(cv::Mat& rgba) const { convert(rgba, false); }

void ColourProfile::convert(cv::Mat& rgba, bool toSrgb) const {
    // Profiles that match sRGB and empty pictures return untouched, so sRGB-like pictures never
    // pay for building a transform.
    if (matchesSrgb_ || rgba.empty()) return;
    CV_Assert(rgba.type() == CV_8UC4 || rgba.type() == CV_16UC4);
    const Transform transform = toSrgb ? transformBetween(profile_, srgbHandle(), formatOf(rgba))
                                       : transformBetween(srgbHandle(), profile_, formatOf(rgba));
    if (!transform) return;
    // Rows are split among threads. Each row converts in place, all of its cols pixels in one
    // call, and every thread shares the one transform.
    cv::parallel_for_(cv::Range(0, rgba.rows), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) cmsDoTransform(transform.get(), rgba.ptr(y), rgba.ptr(y), cmsUInt32Number(rgba.cols));
    });
}
