// A camera raw file in the editor, next to LibRaw developing the same file
// alone: opening to the first preview, the export, and the process's peak
// memory. The raw is a 6000 x 4000 DNG made from a photograph.
//   raw_bench --make-raw PHOTO OUT.dng
//   QT_QPA_PLATFORM=offscreen raw_bench RAW.dng
#include <libraw/libraw.h>
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "editor/main_screen_view_controller.h"
#include "editor_timing.h"
#include "imaging/image_file_service.h"
#include "support/image_files.h"
#include "support/raw_fixture.h"
#include "support/temp_dir.h"

using namespace EditorTiming;

namespace {

// LibRaw on its own, asked for what the intake asks for.
void developAlone(const std::string& bytes) {
    auto raw = std::make_unique<LibRaw>();
    // The intake's settings: 16 bits per channel, the camera's white balance, no automatic
    // brightening.
    raw->imgdata.params.output_bps = 16;
    raw->imgdata.params.use_camera_wb = 1;
    raw->imgdata.params.no_auto_bright = 1;
    // gamm[0] is the inverse power and gamm[1] the slope of the linear toe: the sRGB-shaped curve
    // of power 2.4 and slope 12.92.
    raw->imgdata.params.gamm[0] = 1 / 2.4;
    raw->imgdata.params.gamm[1] = 12.92;
    // open_buffer takes a non-const pointer, hence the cast.
    raw->open_buffer(const_cast<char*>(bytes.data()), bytes.size());
    raw->unpack();
    raw->dcraw_process();
    int status = 0;
    // The final in-memory image is made and freed at once, so the timing covers the whole
    // development and nothing is kept.
    LibRaw::dcraw_clear_mem(raw->dcraw_make_mem_image(&status));
}

int makeRaw(const char* photo, const char* out) {
    cv::Mat big, rgb, linear;
    // The photo is stretched to 6000 x 4000, whatever its own proportions.
    cv::resize(cv::imread(photo), big, cv::Size(6000, 4000), 0, 0, cv::INTER_CUBIC);
    cv::cvtColor(big, rgb, cv::COLOR_BGR2RGB);
    rgb.convertTo(linear, CV_32F, 1.0 / 255);
    // Scaled to 0..1 and raised to 2.2 to approach linear light: a sample of 128 gives 0.502, then
    // 0.220, then 0.154 after the 0.7 below.
    cv::pow(linear, 2.2, linear);
    linear *= 0.7;  // below LibRaw's threshold for taking the brightest sample as white
    fixtures::writeFile(out, fixtures::dngOf({linear}));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The fixture mode runs before QApplication exists, so it needs no display.
    if (argc == 4 && std::string(argv[1]) == "--make-raw") return makeRaw(argv[2], argv[3]);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: raw_bench RAW\n");
        return 2;
    }
    const QString raw = QString::fromLocal8Bit(argv[1]);
    BenchEditor bench;
    MainScreenViewController& editor = bench.editor;
    const std::string bytes = readBytes(argv[1]);
    const QString developed = bench.dir.filePath("developed.png");
    cv::Mat rgb;
    // The same raw, developed once by the intake, is saved as a fast-compressed 8-bit PNG; OpenCV
    // writes BGR, hence the conversion from RGBA.
    cv::cvtColor(ImageFileService::load(raw).pixels(), rgb, cv::COLOR_RGBA2BGR);
    cv::imwrite(developed.toStdString(), rgb, {cv::IMWRITE_PNG_COMPRESSION, 1});

    std::vector<double> alone, intake, open, exportRaw, exportEight;
    // Three rounds, each measure reported as the median.
    for (int i = 0; i < 3; ++i) {
        alone.push_back(millis([&] { developAlone(bytes); }));
        intake.push_back(millis([&] { ImageFileService::load(raw); }));
        open.push_back(untilPreview(editor, [&] { editor.processNewAddedImageFromPath(raw); }));
        settle(300);
        exportRaw.push_back(exportOnce(editor, bench.dir.filePath(QStringLiteral("raw%1.jpg").arg(i))));
        // Opening the PNG in the editor makes the next export an 8-bit one of the same size; this
        // open is not timed.
        untilPreview(editor, [&] { editor.processNewAddedImageFromPath(developed); });
        settle(300);
        exportEight.push_back(exportOnce(editor, bench.dir.filePath(QStringLiteral("eight%1.jpg").arg(i))));
        settle(300);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("| measure | ms | against | ratio | goal |\n|---|---|---|---|---|\n");
    std::printf("| LibRaw alone | %.0f | | | |\n", median(alone));
    std::printf("| intake (read upright, 16 bits) | %.0f | %.0f (LibRaw alone) | %.2fx | |\n", median(intake), median(alone),
                median(intake) / median(alone));
    std::printf("| open to first preview | %.0f | %.0f (LibRaw alone) | %.2fx | <= 2x |\n", median(open), median(alone),
                median(open) / median(alone));
    // The raw export is set against LibRaw alone plus the 8-bit export: with 900 and 300 ms, a raw
    // export of 1500 ms gives 1.25x.
    std::printf("| export, default settings, JPEG | %.0f | %.0f (LibRaw alone + 8-bit export %.0f) | %.2fx | <= 1.5x |\n",
                median(exportRaw), median(alone) + median(exportEight), median(exportEight),
                median(exportRaw) / (median(alone) + median(exportEight)));
    // ru_maxrss is in kilobytes on Linux and is the peak of the whole process, the LibRaw-only
    // runs included.
    std::printf("| peak resident memory of the whole run | %ld MB | | | <= 1536 MB |\n", usage.ru_maxrss / 1024);
    return 0;
}
