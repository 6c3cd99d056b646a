/*
 * Checks the editor's pure logic without a window: naming the HDR step's files, the photo info
 * line, zoom steps and ranges, anchoring and panning the preview frame, the split divider,
 * run-progress estimates, export format lists, slider ranges, and the queues that keep previews
 * from running side by side. Each test feeds fixed numbers to free functions or small value types
 * and compares exact results, so a changed rounding or clamping rule shows up as a changed number
 * here.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "editor/image_info.h"
#include "editor/newest_only.h"
#include "editor/preview_geometry.h"
#include "editor/run_progress.h"
#include "imaging/hdr_of_image.h"

namespace {

using namespace PreviewGeometry;

// A short name gets the input and output prefixes, with the output always ending in .png; a long
// stem must be cut to at most 255 UTF-8 bytes without splitting a character.
TEST(HdrStepNames, NamedAfterThePhotoAndShortenedToFit) {
    const HdrStepFiles names = hdrStepFileNames("photo.jpg");
    EXPECT_EQ(names.input, "InputForHDRAlgo_photo.jpg");
    EXPECT_EQ(names.output, "OutputtForHDRAlgo_photo.png");
    QString stem = QStringLiteral("ab");
    while (stem.toUtf8().size() + 3 + 4 <= 255) stem += QChar(0x5199);
    const HdrStepFiles longest = hdrStepFileNames(stem + ".jpg");
    for (const QString& name : {longest.input, longest.output}) {
        EXPECT_LE(name.toUtf8().size(), 255) << name.toStdString();
        EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name) << "cut between characters";
    }
    EXPECT_TRUE(longest.input.startsWith("InputForHDRAlgo_ab") && longest.input.endsWith(".jpg"));
    EXPECT_TRUE(longest.output.startsWith("OutputtForHDRAlgo_ab") && longest.output.endsWith(".png"));
}

// 999999 bytes stays in kilobytes as 1000 KB, 1000000 switches to 1.00 MB, 512 rounds to 1 KB, and
// 24500000 shows two decimals as 24.50 MB.
TEST(InfoLine, DecimalUnits) {
    const struct { const char* bytes; const char* text; } cases[] = {
        {"999999", "1000 KB"}, {"1000000", "1.00 MB"}, {"512", "1 KB"}, {"24500000", "24.50 MB"}};
    for (const auto& c : cases) {
        PhotoFile file;
        file.fileName = "IMG_1.JPG";
        file.fileSize = c.bytes;
        file.width = 4000;
        file.height = 3000;
        EXPECT_EQ(imageInfoLine(file), QStringLiteral("IMG_1.JPG  %1  |  4000 x 3000 ").arg(c.text)) << c.bytes;
    }
}

// The buttons, keys and wheel step alike: tenths from 50 % to 150 %, then a
// quarter at a time; a step that would pass 1:1 stops on it; the range clamps.
TEST(Zoom, StepsAreTenthsThenQuartersAndStopOnRealPixels) {
    // With lowest 0.5, 1:1 at 0.64 and highest 1.5: up from 1.0 takes five tenths to 1.5; down
    // gives 1.4 through 0.7, then stops on 0.64 instead of 0.6, then 0.54, then clamps to 0.5,
    // eleven values in all.
    const ZoomRange small{0.5f, 0.64f, 1.5f};
    float z = 1.0f;
    int steps = 0;
    while (canZoomIn(z, small) && steps < 20) z = zoomStep(z, true, small), ++steps;
    EXPECT_EQ(steps, 5);
    EXPECT_NEAR(z, 1.5f, 1e-6);
    std::vector<float> out;
    while (canZoomOut(z, small) && out.size() < 20) out.push_back(z = zoomStep(z, false, small));
    ASSERT_EQ(out.size(), 11u);
    EXPECT_FLOAT_EQ(out[7], 0.7f);
    EXPECT_EQ(out[8], 0.64f) << "1:1 is a stop on the way";
    EXPECT_FLOAT_EQ(out[9], 0.54f);
    EXPECT_EQ(out[10], 0.5f) << "and 50 % the end";
    // The quarter steps are multiplicative: 1.5 times 1.25 is 1.875, 5.0 would reach 6.25 and
    // stops on 6, 7.0 would fall to 5.6 and stops on 6, and 1.8 would fall to 1.44 and stops on
    // 1.5.
    const ZoomRange range{0.5f, 6.0f, 12.0f};
    EXPECT_EQ(zoomStep(1.45f, true, range), 1.5f);
    EXPECT_EQ(zoomStep(0.55f, false, range), 0.5f);
    EXPECT_FLOAT_EQ(zoomStep(1.5f, true, range), 1.875f) << "beyond 150 %, a quarter at a time";
    EXPECT_EQ(zoomStep(5.0f, true, range), 6.0f) << "a step that would pass 1:1 stops on it";
    EXPECT_EQ(zoomStep(7.0f, false, range), 6.0f);
    EXPECT_EQ(zoomStep(11.0f, true, range), 12.0f);
    EXPECT_EQ(zoomStep(1.8f, false, range), 1.5f) << "and back to tenths";
    EXPECT_FALSE(canZoomIn(12.0f, range));
}

// A 24 MP photo in the preview of a 1600 x 1000 window: the range reaches one
// photo pixel per device pixel and twice that, whatever the screen's density.
TEST(Zoom, RangeReachesRealPixels) {
    const QSize photo(6000, 4000);
    // The container is the preview area of a 1160 x 940 content area in single view; realPixels
    // must scale the 6000 x 4000 photo to exactly 6000 x 4000 device pixels at either density.
    const QSizeF container = QSizeF(previewArea(QSizeF(1160, 940), 0, Single, 24).size());
    for (const double dpr : {1.0, 2.0}) {
        const ZoomRange range = zoomRange(photo, container, dpr);
        const QSizeF atRealPixels = scaledImageSize(QSizeF(photo), container, range.realPixels) * dpr;
        EXPECT_NEAR(atRealPixels.width(), 6000, 0.01) << dpr;
        EXPECT_NEAR(atRealPixels.height(), 4000, 0.01) << dpr;
        EXPECT_FLOAT_EQ(range.highest, 2 * range.realPixels);
        EXPECT_EQ(range.lowest, 0.5f);
        // Rounding realPixels to a whole percent and snapping it back must give realPixels
        // exactly, so a slider showing percents can land on 1:1.
        EXPECT_EQ(range.snapped(std::round(range.realPixels * 100) / 100), range.realPixels) << "the slider's percent reaches 1:1";
    }
    // Doubling the device pixel ratio halves the zoom at which one photo pixel meets one device
    // pixel.
    EXPECT_NEAR(zoomRange(photo, container, 1).realPixels, 2 * zoomRange(photo, container, 2).realPixels, 1e-5);
    // A 400 x 300 photo is enlarged to fit, so 1:1 lies below fit, and the range's top stays at
    // 1.5 instead of twice realPixels.
    const ZoomRange small = zoomRange(QSize(400, 300), container, 1);
    EXPECT_LT(small.realPixels, 1.0f);
    EXPECT_EQ(small.highest, 1.5f) << "the buttons' range stays for photos smaller than the screen";
}

// Zooming keeps the photo point under the cursor in place; an axis that fits
// is centred and one that does not stays covered; the origin is on whole
// device pixels.
TEST(Zoom, AnchoredOnThePointUnderTheCursor) {
    const QSizeF container(1000, 800);
    const QRectF frame(-500, -400, 2000, 1600);
    const QPointF cursor(300, 200);
    // The cursor sits 800 and 600 pixels into the 2000-wide frame, so the point is (0.4, 0.3) of
    // the width; at 3000 wide it must again sit 1200 and 900 pixels in, with the top left at
    // (-900, -700).
    const QPointF photoPoint = (cursor - frame.topLeft()) / 2000.0;  // relative, as the width
    const QRectF zoomed = anchoredFrame(frame, QSizeF(3000, 2400), cursor, container, 1);
    EXPECT_NEAR((cursor - zoomed.topLeft()).x() / 3000.0, photoPoint.x(), 1.0 / 3000);
    EXPECT_NEAR((cursor - zoomed.topLeft()).y() / 3000.0, photoPoint.y(), 1.0 / 3000);
    // 800 x 640 fits 1000 x 800 and is centred at (100, 80).
    EXPECT_EQ(anchoredFrame(frame, QSizeF(800, 640), cursor, container, 1), QRectF(100, 80, 800, 640)) << "fits: centred";
    // Scaling about (0, 0) would put the top left near (-137.5, -110), leaving a gap on the right
    // and bottom, so it is pulled to (-100, -80), where 1100 x 880 just covers the container.
    const QRectF atCorner = anchoredFrame(QRectF(-150, -120, 1200, 960), QSizeF(1100, 880), QPointF(0, 0), container, 1);
    EXPECT_EQ(atCorner.topLeft(), QPointF(-100, -80)) << "still covers the container";
    // At a device pixel ratio of 2 the origin may fall on half logical pixels, but doubled it must
    // be a whole number.
    const QRectF dense = anchoredFrame(frame, QSizeF(2001, 1601), QPointF(333.3, 222.2), container, 2);
    EXPECT_EQ(dense.x() * 2, std::round(dense.x() * 2));
    EXPECT_EQ(dense.y() * 2, std::round(dense.y() * 2));
}

// Fifty values offered while work ends at random moments: one value is
// worked on at a time, and the last offered is the last worked on.
TEST(NewestOnly, OneAtATimeAndTheLastValueAlwaysWorkedOn) {
    // The fixed seed makes the run repeatable; about one value in three finishes the work in
    // flight, and done() hands over only the newest waiting value.
    std::mt19937 random(7);
    NewestOnly<int> newest;
    std::optional<int> inFlight, lastWorked;
    int started = 0;
    const auto start = [&](std::optional<int> value) {
        if (!value) return;
        ASSERT_FALSE(inFlight) << "two at once";
        inFlight = value;
        ++started;
    };
    for (int value = 1; value <= 50; ++value) {
        start(newest.offer(value));
        if (random() % 3 == 0 && inFlight) {
            lastWorked = std::exchange(inFlight, std::nullopt);
            start(newest.done());
        }
    }
    while (inFlight) {
        lastWorked = std::exchange(inFlight, std::nullopt);
        start(newest.done());
    }
    EXPECT_EQ(lastWorked, 50);
    EXPECT_LT(started, 30) << "stale values were skipped";
    EXPECT_FALSE(newest.busy());
    // 51 starts at once, 52 waits behind it, and forget drops 52, so done() after 51 hands over
    // nothing and the queue is idle.
    start(newest.offer(51));
    EXPECT_FALSE(newest.offer(52)) << "waits behind 51";
    newest.forget();
    EXPECT_FALSE(newest.done()) << "forgotten: nothing follows 51";
    EXPECT_FALSE(newest.busy());
}

TEST(Layout, FitEnlargesSmallImagesAndCentres) {
    const QSizeF container(1000, 800);
    // 400 x 200 is enlarged until its width fills 1000, giving 1000 x 500; 6000 x 4000 fits at
    // 1000 x 666.7, and the 1.5 ratio makes that 1500 x 1000; centring 500 high in 800 leaves 150
    // above.
    const QSizeF small = scaledImageSize(QSizeF(400, 200), container, 1.0f);  // ratios are 32-bit floats
    EXPECT_EQ(small.width(), 1000);
    EXPECT_NEAR(small.height(), 500, 1e-3);
    EXPECT_EQ(scaledImageSize(QSizeF(6000, 4000), container, 1.5f), QSizeF(1500, 1000));
    EXPECT_EQ(centredFrame(QSizeF(1000, 500), container), QRectF(0, 150, 1000, 500));
    EXPECT_EQ(previewArea(QSizeF(1200, 900), 0, Single, 24), QRect(0, 4, 1200, 892)) << "the whole content area";
    EXPECT_EQ(previewArea(QSizeF(1200, 900), 0, Dual, 24).width(), 1200);
}

TEST(Layout, VisiblePartFollowsTheZoomedAxes) {
    const QSizeF container(1000, 800);
    // The visible part is in frame coordinates: an axis shorter than the container shows whole
    // from 0, and a longer axis shows the container's length starting at minus the frame's offset.
    EXPECT_EQ(visiblePart(QRectF(0, 150, 1000, 500), container), QRectF(0, 0, 1000, 500));
    EXPECT_EQ(visiblePart(QRectF(-250, -50, 1500, 900), container), QRectF(250, 50, 1000, 800));
    EXPECT_EQ(visiblePart(QRectF(-100, 100, 1200, 600), container), QRectF(100, 0, 1000, 600));
    EXPECT_EQ(visiblePart(QRectF(50, -100, 900, 1000), container), QRectF(0, 100, 900, 800));
}

TEST(Layout, PanningKeepsTheContainerCovered) {
    const QSizeF container(1000, 800);
    const QRectF frame(-250, -50, 1500, 900);
    // The frame spans -250 to 1250 and -50 to 850; moving by (100, 20) keeps both covered, while a
    // move of 80 down would leave 30 pixels uncovered at the top, so only the x move is kept.
    EXPECT_EQ(panned(frame, container, QPointF(100, 20)), QRectF(-150, -30, 1500, 900));
    EXPECT_EQ(panned(frame, container, QPointF(100, 80)), QRectF(-150, -50, 1500, 900)) << "vertical move refused";
    // A move of 300 right would uncover 50 pixels on the left and the y move is refused too, so no
    // frame comes back; a frame at fit has nothing to pan.
    EXPECT_FALSE(panned(frame, container, QPointF(300, 80)));
    EXPECT_FALSE(panned(QRectF(0, 150, 1000, 500), container, QPointF(5, 5))) << "nothing to pan at fit";
}

TEST(Divider, PercentAndStrip) {
    // Zero gives the 50 % default, 95 is capped at 90 and 30 passes unchanged.
    EXPECT_EQ(dividerPercent(0), 50);
    EXPECT_EQ(dividerPercent(95), 90);
    EXPECT_EQ(dividerPercent(30), 30);
    EXPECT_EQ(stripWidth(1000, 800, 300), 300);
    // A 1500-wide image centred in 1000 hides 250 on the left, so a divider at 300 covers 550
    // image pixels; a divider at 0 still gives a strip of 1.
    EXPECT_EQ(stripWidth(1000, 1500, 300), 550) << "wider than the container: the hidden part counts";
    EXPECT_EQ(stripWidth(1000, 800, 0), 1);
    // The split frame takes the container's width and centres the 900 height in 800, starting at
    // -50.
    EXPECT_EQ(splitFrame(QSizeF(1500, 900), QSizeF(1000, 800)), QRectF(0, -50, 1000, 900));
}

TEST(Progress, EstimateAndBar) {
    // 1000 at a rate of 5000 and 1000 at a zero rate both give 0.5, while 30000 at 10000 gives
    // their quotient, 3.0; the flag turns 0.5 into 2.5.
    EXPECT_EQ(RunProgress::estimate(1000, 5000, false), 0.5);
    EXPECT_EQ(RunProgress::estimate(1000, 5000, true), 2.5);
    EXPECT_EQ(RunProgress::estimate(1000, 0, false), 0.5) << "no rate: no division by zero";
    EXPECT_EQ(RunProgress::estimate(30000, 10000, false), 3.0);
    RunProgress bar;
    bar.start(4.0);
    for (int i = 0; i < 100; ++i) bar.tick(true);
    // Started at 4.0, a running bar's ticks stop at 4.0 minus 4.0 / 40, which is 3.9, or 97.5 %,
    // until complete() finishes it.
    EXPECT_DOUBLE_EQ(bar.progressTimeCounter(), 4.0 - 4.0 / 40) << "held at 97.5 % while running";
    bar.complete();
    EXPECT_TRUE(bar.finished());
}

}  // namespace

#include "editor/export_formats.h"

namespace {

TEST(ExportFormats, TheOpenedFilesFormatFirst) {
    // Upper and lower case forms are recognised and the key is lowercased, but a mixed form such
    // as Png and an unknown one such as tif fall back to JPEG first; the list always holds five
    // formats, with titles and keys in the same order.
    const struct { const char* extension; const char* firstKey; const char* firstTitle; } cases[] = {
        {"JPG", "jpg", "JPEG (*.jpg)"}, {"jpeg", "jpeg", "JPEG (*.jpg)"}, {"png", "png", "PNG (*.png)"},
        {"TIFF", "tiff", "Tiff (*.tiff)"}, {"tif", "jpeg", "JPEG (*.jpg)"}, {"Png", "jpeg", "JPEG (*.jpg)"},
        {"gif", "gif", "GIF (*.gif)"}, {"bmp", "bmp", "BMP (*.bmp)"}};
    for (const auto& c : cases) {
        const ExportFormats f = exportFormatsFor(c.extension);
        ASSERT_EQ(f.keys.size(), 5) << c.extension;
        EXPECT_EQ(f.keys.front(), c.firstKey) << c.extension;
        EXPECT_EQ(f.titles.front(), c.firstTitle) << c.extension;
        EXPECT_EQ(f.titles.indexOf("PNG (*.png)"), f.keys.indexOf("png")) << c.extension;
    }
    EXPECT_TRUE(showsQuality("JPG"));
    EXPECT_FALSE(showsQuality("tiff"));
}

}  // namespace

#include <algorithm>

#include "editor/slider_specs.h"

namespace {

// The sliders offer exactly what a settings file may hold, and every number
// a person sets by hand has a slider.
TEST(SliderSpecs, RangesAreTheSettingRanges) {
    for (const AdjustmentParameter& spec : sliderSpecs()) {
        // For each slider, its bounds must equal the setting's range read as floats, and its value
        // on opening must lie inside that range.
        const ValueRange& range = parameterOf(spec.setting).range;
        EXPECT_EQ(spec.minimum(), float(range.minimum)) << spec.slider;
        EXPECT_EQ(spec.maximum(), float(range.maximum)) << spec.slider;
        EXPECT_TRUE(range.contains(spec.onOpen)) << spec.slider;
    }
    for (const AdjustmentParameter& r : adjustmentParameters()) {
        // Only switches, whose range equals kSwitchRange, and the color filter mode, set on a page
        // of its own, go without a slider.
        const bool onOff = r.range.minimum == kSwitchRange.minimum && r.range.maximum == kSwitchRange.maximum;
        const bool page = r.setting == &EnhanceSettings::colorFilterMode;
        const auto hasSlider = std::any_of(sliderSpecs().begin(), sliderSpecs().end(),
                                           [&](const AdjustmentParameter& spec) { return spec.setting == r.setting; });
        EXPECT_EQ(hasSlider, !onOff && !page) << r.key;
    }
    const AdjustmentParameter& amount = *sliderSpecNamed(QStringLiteral("txtHdrAmount"));
    // The HDR amount clamps 5 up to 10 and 500 down to 100, and one step up from 50 gives 54.5.
    EXPECT_EQ(clampToSlider(amount, 5), 10.0f);
    EXPECT_EQ(clampToSlider(amount, 500), 100.0f);
    EXPECT_EQ(steppedValue(amount, 50, true), 54.5f);
}

}  // namespace

#include "editor/run_queue.h"

namespace {

// Requests never get lost and never run side by side: each waits for the run
// in progress or the settling viewport, merged with what already waits.
TEST(RunQueue, RequestsWaitMergedAndStartWhenTheRunEndsOrTheViewportSettles) {
    // Settings and HDR changes differ only in hdrChanged, and a viewport request carries both
    // flags set; submit returns true only when the request starts running at once.
    const RunRequest settings{.viewport = false, .hdrChanged = false}, hdr{.viewport = false, .hdrChanged = true},
        viewport{.viewport = true, .hdrChanged = true};
    RunQueue q;
    EXPECT_TRUE(q.submit(settings));
    EXPECT_FALSE(q.submit(settings));
    EXPECT_FALSE(q.submit(hdr));
    // The second and third submits merge while the first runs, and since hdr is returned, the
    // merge keeps the HDR change; ending the merged run with nothing waiting stops the queue.
    EXPECT_EQ(q.ended(), hdr);  // the two waiting became one, which now runs
    EXPECT_TRUE(q.isRunning());
    EXPECT_EQ(q.ended(), std::nullopt);
    EXPECT_FALSE(q.isRunning());

    // A zoom settling: a settings change waits for the new part instead of rendering the old one.
    q.setSettling(true);
    EXPECT_FALSE(q.submit(hdr));
    EXPECT_EQ(q.ended(), std::nullopt);  // nothing ran; the change still waits for the viewport
    EXPECT_TRUE(q.hasWaiting());
    q.setSettling(false);
    EXPECT_TRUE(q.submit(viewport));
    EXPECT_FALSE(q.hasWaiting());

    // The viewport settles during a run: its crop waits for the run.
    EXPECT_FALSE(q.submit(viewport));
    EXPECT_EQ(q.ended(), viewport);

    // An export starts at once; previews wait for it.
    EXPECT_EQ(q.ended(), std::nullopt);
    // begin marks an export as running, so the settings request waits and starts when it ends.
    q.begin();
    EXPECT_FALSE(q.submit(settings));
    EXPECT_EQ(q.ended(), settings);
}

}  // namespace
