/*
 * Decodes the first page of a TIFF held in memory into an OpenCV matrix, and lists the stored size
 * of every page. decode opens the bytes, asks the limit about the size, reads the sample layout
 * with layoutOf, and then either hands the page to libtiff's RGBA interface or reads the raw
 * samples with storedTiffSamples and converts them with rgbaOf. keepsSixteenBits decides both
 * whether a 16-bit page is decoded by hand and whether the result stays 16-bit straight or becomes
 * 8-bit premultiplied. pageSizes walks the directories until one has an unusable size.
 */
#include "imaging/tiff_decoder.h"

#include <bit>
#include <climits>
#include <vector>

#include "imaging/pixel_layout.h"
#include "imaging/tiff_file.h"
#include "imaging/tiff_samples.h"

namespace {

// Defaults for tags a file may leave out: TIFFGetField leaves the photometric untouched when the
// tag is absent, so such a file counts as min-is-black grey.
struct Layout {
    uint16_t samples = 1, bits = 0, format = SAMPLEFORMAT_UINT, photometric = PHOTOMETRIC_MINISBLACK;
    // Stays unspecified when the file has no extra sample.
    uint16_t extraKind = EXTRASAMPLE_UNSPECIFIED;  // of the first extra sample
};

Layout layoutOf(TIFF* tiff) {
    Layout layout;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout.samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout.bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &layout.format);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &layout.photometric);
    uint16_t extras = 0;
    uint16_t* kinds = nullptr;
    // kinds is read only when the call succeeds and reports at least one extra sample; only the
    // first extra sample's kind is kept.
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extras, &kinds) && extras > 0) layout.extraKind = kinds[0];
    return layout;
}

bool isGrey(const Layout& layout) {
    return layout.photometric == PHOTOMETRIC_MINISBLACK || layout.photometric == PHOTOMETRIC_MINISWHITE;
}

// 16-bit samples are kept, straight, unless the file stores them premultiplied.
bool keepsSixteenBits(const Layout& layout) {
    return layout.format == SAMPLEFORMAT_UINT && layout.bits == 16 && layout.extraKind != EXTRASAMPLE_ASSOCALPHA &&
           (isGrey(layout) || layout.photometric == PHOTOMETRIC_RGB);
}

// Three cases are decoded by hand: 32-bit float grey or RGB, 16-bit straight grey or RGB, and 8-
// or 16-bit unsigned grey with at least one extra sample. A 16-bit premultiplied grey with alpha
// takes the third case but is brought down to 8 bits.
bool decodedByHand(const Layout& layout) {
    if (layout.format == SAMPLEFORMAT_IEEEFP) return layout.bits == 32 && (isGrey(layout) || layout.photometric == PHOTOMETRIC_RGB);
    if (keepsSixteenBits(layout)) return true;
    return layout.format == SAMPLEFORMAT_UINT && (layout.bits == 8 || layout.bits == 16) && isGrey(layout) && layout.samples >= 2;
}

// The first sample after the colour ones is the alpha. One of unspecified
// meaning is taken as straight: were it premultiplied, multiplying again only
// darkens half-transparent edges, while the other way round would show the
// colour hidden under transparent areas.
cv::Mat rgbaOf(const cv::Mat& samples, const Layout& layout) {
    const bool deep = keepsSixteenBits(layout);
    // Floats 0.0 to 1.0 are multiplied by 255, 16-bit samples that are not kept by 1/257 (65535
    // becomes 255, 32896 becomes 128), and anything else is kept as it is.
    const double scale = layout.format == SAMPLEFORMAT_IEEEFP ? 255.0 : layout.bits == 16 && !deep ? 1.0 / 257 : 1.0;
    const int depth = deep ? CV_16U : CV_8U;
    const double most = deep ? 65535 : 255;
    cv::Mat scaled;
    samples.convertTo(scaled, depth, scale);  // saturating: floats out of 0.0 to 1.0 clip
    std::vector<cv::Mat> channels;
    cv::split(scaled, channels);
    const size_t colours = isGrey(layout) ? 1 : 3;
    // A page with fewer channels than its colour model needs gives an empty matrix.
    if (channels.size() < colours) return {};
    const bool alpha = channels.size() > colours;
    const bool premultiplied = alpha && layout.extraKind == EXTRASAMPLE_ASSOCALPHA;
    // Without an alpha channel, every pixel is fully opaque.
    const cv::Mat opacity = alpha ? channels[colours] : cv::Mat(scaled.size(), depth, cv::Scalar(most));
    // Min-is-white is inverted. A straight value v becomes most − v. A premultiplied one becomes
    // opacity − v, which stays premultiplied: at opacity 128, a stored 28 becomes 100.
    if (layout.photometric == PHOTOMETRIC_MINISWHITE)
        channels[0] = (premultiplied ? opacity : cv::Mat(scaled.size(), depth, cv::Scalar(most))) - channels[0];
    const size_t green = colours == 3 ? 1 : 0, blue = colours == 3 ? 2 : 0;
    cv::Mat rgba;
    // For grey, channel 0 is used for red, green and blue alike.
    cv::merge(std::vector<cv::Mat>{channels[0], channels[green], channels[blue], opacity}, rgba);
    // Only 8-bit straight input is premultiplied here. 16-bit output stays straight, and
    // premultiplied input already is.
    if (!premultiplied && !deep) PixelLayout::premultiply(rgba);
    return rgba;
}

// libtiff's RGBA interface, asked for the rows in the order they are stored.
cv::Mat throughRgbaInterface(TIFF* tiff, uint32_t width, uint32_t height) {
    // The matrix is filled as 32-bit words and then read as bytes R, G, B, A, which holds only on
    // little-endian machines.
    static_assert(std::endian::native == std::endian::little, "libtiff packs RGBA into words: R is the lowest byte");
    uint16_t stored = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &stored);
    cv::Mat rgba(int(height), int(width), CV_8UC4);
    // Passing the stored orientation keeps the rows as stored. The final 1 makes libtiff stop at
    // the first error, and any failure gives an empty matrix.
    const bool read = TIFFReadRGBAImageOriented(tiff, width, height, reinterpret_cast<uint32_t*>(rgba.data), stored, 1);
    return read ? rgba : cv::Mat();
}

}  // namespace

namespace TiffDecoder {

// The TIFF is opened over `bytes` and closed on return, so nothing outlives the call.
cv::Mat decode(const QByteArray& bytes, PixelLimit& limit) {
    const TiffFile tiff = openTiffInMemory(bytes);
    if (!tiff) return {};
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    // The size is checked before any pixel memory is allocated. A missing size tag leaves width or
    // height at 0 for the limit to judge.
    if (!limit.admits(width, height)) return {};
    const Layout layout = layoutOf(tiff.get());
    // Layouts not handled by hand go to libtiff's RGBA interface.
    if (!decodedByHand(layout)) return throughRgbaInterface(tiff.get(), width, height);
    const cv::Mat samples = storedTiffSamples(tiff.get());
    return samples.empty() ? cv::Mat() : rgbaOf(samples, layout);
}

// Directories are read in order. The walk stops at the first page with a zero size or a side
// beyond INT_MAX, keeping the pages before it. TIFFReadDirectory returns false at the last page or
// on an error.
QList<QSize> pageSizes(const QByteArray& bytes) {
    QList<QSize> sizes;
    const TiffFile tiff = openTiffInMemory(bytes);
    if (!tiff) return sizes;
    do {
        uint32_t width = 0, height = 0;
        TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
        if (width == 0 || height == 0 || width > INT_MAX || height > INT_MAX) break;
        sizes.append(QSize(int(width), int(height)));
    } while (TIFFReadDirectory(tiff.get()));
    return sizes;
}

}  // namespace TiffDecoder
