// Drives the editor without a screen on a camera-sized photograph and times
// what the user waits for, next to the work itself measured on the same
// pictures: opening to the first preview against loading the photo alone; an
// adjustment change (chain only) against the chain on the visible part; an
// HDR amount change against the HDR step plus the chain on that part.
//   QT_QPA_PLATFORM=offscreen editor_bench PHOTO
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "editor/main_screen_view_controller.h"
#include "editor_timing.h"
#include "editor/slider_specs.h"
#include "imaging/hdr_of_image.h"
#include "imaging/image_file_service.h"
#include "imaging/render_enhanced.h"
#include "imaging/utils.h"
#include "model/built_in_presets.h"

using namespace EditorTiming;

// A camera-sized JPEG (6000 x 4000, quality 92) made from a smaller photograph,
// with the exposure a camera records (tone mappers that build an HDR from it need that).
int makeCamera(const char* photo, const char* out) {
    cv::Mat big, rgba;
    cv::resize(cv::imread(photo), big, cv::Size(6000, 4000), 0, 0, cv::INTER_CUBIC);
    cv::cvtColor(big, rgba, cv::COLOR_BGR2RGBA);
    const ImageProperties camera{
        {ImageProperty::kCGImageDestinationLossyCompressionQuality, 0.92},
        {ImageProperty::kExifDictionary, QVariantMap{{"ExposureTime", "1/125"}, {"FNumber", "8/1"}, {"ISOSpeedRatings", "100"}}}};
    return ImageFileService::writeRaster(QString::fromLocal8Bit(out), ImageFileService::kUTTypeJPEG, rgba, camera) ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--make-camera") return makeCamera(argv[2], argv[3]);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: editor_bench PHOTO\n");
        return 2;
    }
    const QString photo = QString::fromLocal8Bit(argv[1]);
    BenchEditor bench;
    MainScreenViewController& editor = bench.editor;

    std::vector<double> load, open;
    for (int i = 0; i < 3; ++i) {
        load.push_back(millis([&] { ImageFileService::load(photo); }));
        open.push_back(untilPreview(editor, [&] { editor.processNewAddedImageFromPath(photo); }));
        settle(300);
    }
    for (int i = 0; i < 5; ++i) editor.btnZoomInTapped();
    untilPreview(editor, [] {});
    settle(300);
    const Image part = editor.imgToBeFilter();
    std::printf("photo %dx%d, visible part %dx%d\n", editor.inputOriginalImage().pixelSize().width(),
                editor.inputOriginalImage().pixelSize().height(), part.pixelSize().width(), part.pixelSize().height());

    const auto fiery = builtInPresets()[5];
    const EnhanceSettings look = fiery->enhanceSettings();
    fiery->setApplyContrastCorrection(false);  // the comparison below runs the CLAHE step only
    untilPreview(editor, [&] { editor.changeSettingAccordingToPreset(*fiery); });
    settle(300);
    std::vector<double> slider, chain, amount, step;
    const Image hdrPart = getHDROfImage(part, "part.png", 1, true, false, false);
    for (int i = 0; i < 5; ++i) {
        chain.push_back(millis([&] { Utils::sharedUtils().customEnhanceImageWithPresetObject(hdrPart, "", "", look); }));
        slider.push_back(untilPreview(editor, [&] { editor.applyCustomEnhanceFilter(); }));
        settle(100);
    }
    for (int i = 0; i < 5; ++i) {
        const float value = i % 2 ? 35.0f : 25.0f;
        step.push_back(millis([&] {
            const Image hdr = getHDROfImage(part, "part.png", hdrSigmaOf(value), true, false, false);
            Utils::sharedUtils().customEnhanceImageWithPresetObject(hdr, "", "", look);
        }));
        amount.push_back(untilPreview(editor, [&] { editor.sliderHDRAmountValueChanged(value); }));
        settle(100);
    }
    // Export with the default settings (HDR on, ACE off), against tonavex-cli enhance on the same photo.
    untilPreview(editor, [&] { editor.changeSettingAccordingToPreset(*defaultHdrSetting()); });
    settle(300);
    std::vector<double> exportMs, cliMs;
    for (int i = 0; i < 2; ++i) {
        const QString out = bench.dir.filePath(QStringLiteral("export%1.jpg").arg(i));
        exportMs.push_back(exportOnce(editor, out));
        settle(300);
        untilPreview(editor, [&] { editor.applyCustomEnhanceFilter(); });  // a run clears the last export
        const std::string command = std::string("XDG_CONFIG_HOME='") + bench.dir.path().toStdString() + "' '" +
                                    TONAVEX_CLI + "' enhance '" + photo.toStdString() + "' -o '" +
                                    bench.dir.filePath("cli.jpg").toStdString() + "' >/dev/null";
        cliMs.push_back(millis([&] { std::system(command.c_str()); }));
    }
    // Dragging a slider at real pixels with a preview area of about 1.5 MP: live pictures shown per second
    // against one chain pass over the same part.
    editor.resize(1960, 1140);
    settle(300);
    untilPreview(editor, [&] { editor.changeSettingAccordingToPreset(*fiery); });
    untilPreview(editor, [&] { editor.zoomToRealPixels(); });
    settle(300);
    const Image cache = editor.session().hdrCache();
    std::vector<double> chainAtOne;
    for (int i = 0; i < 5; ++i) chainAtOne.push_back(millis([&] { Utils::sharedUtils().customEnhanceImageWithPresetObject(cache, "", "", look); }));
    const AdjustmentParameter* exposure = sliderSpecNamed(QStringLiteral("sliderExposure"));
    const quint64 shownBefore = editor.liveRendersShown();
    // The mouse reports a drag about 120 times a second; the event loop sleeps in between.
    QTimer moves;
    int moved = 0;
    QObject::connect(&moves, &QTimer::timeout, [&] { editor.sliderMoving(exposure, float(moved++ % 200 - 100)); });
    QElapsedTimer dragging;
    dragging.start();
    moves.start(8);
    settle(3000);
    moves.stop();
    const double perSecond = double(editor.liveRendersShown() - shownBefore) * 1000.0 / double(dragging.elapsed());
    settle(500);
    std::printf("visible part at 1:1 %dx%d\n", cache.pixelSize().width(), cache.pixelSize().height());
    std::printf("| measure | editor ms | work alone ms | ratio | goal |\n|---|---|---|---|---|\n");
    std::printf("| live preview while dragging at 1:1 (Fiery Cinematic) | %.1f per s | %.1f per s (chain) | %.2fx | >= 0.8x |\n",
                perSecond, 1000.0 / median(chainAtOne), perSecond * median(chainAtOne) / 1000.0);
    std::printf("| export, default settings | %.0f | %.0f (tonavex-cli enhance) | %.2fx | <= 1.2x |\n", median(exportMs),
                median(cliMs), median(exportMs) / median(cliMs));
    std::printf("| open to first preview | %.0f | %.0f (load) | %.2fx | <= 3x |\n", median(open), median(load),
                median(open) / median(load));
    std::printf("| adjustment change (Fiery Cinematic) | %.1f | %.1f (chain) | %.2fx | <= 1.5x |\n", median(slider),
                median(chain), median(slider) / median(chain));
    std::printf("| HDR amount change | %.1f | %.1f (HDR step + chain) | %.2fx | <= 1.5x |\n", median(amount), median(step),
                median(amount) / median(step));
    return 0;
}
