// Measures the image file service side by side with its peers on real
// photographs: loading a JPEG and writing it back at quality 0.9 against
// `djpeg | cjpeg`, and the HDR step's temporary PNG (written with the shared
// writer, loaded back) against OpenCV's default PNG write and read. Then the
// read path alone on the first photo as JPEG, PNG and TIFF: how often one
// read opens the file and parses it, and its time against OpenCV's imread
// (alone with --reads).
//   imaging_bench [--runs N] [--camera WxH] [--reads] PHOTO...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "imaging/image_file_service.h"
#include "imaging/utils.h"
#include "parse_counts.h"

namespace fs = std::filesystem;

namespace {

double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// Interleaved runs, so that both sides see the same machine; median seconds.
std::pair<double, double> sideBySide(int runs, const std::function<void()>& ours, const std::function<void()>& peer) {
    std::vector<double> a, b;
    for (int i = 0; i < runs; ++i) {
        a.push_back(seconds(ours));
        b.push_back(seconds(peer));
    }
    return {median(a), median(b)};
}

struct Row {
    std::string photo;
    cv::Size size;
    double jpegOurs, jpegPeer, pngOurs, pngPeer;
};

Row measure(const std::string& photo, int runs, const fs::path& scratch) {
    const QString source = QString::fromStdString(photo);
    const QString jpegOut = QString::fromStdString((scratch / "ours.jpg").string());
    const std::string peerOut = (scratch / "peer.jpg").string();
    const auto [jpegOurs, jpegPeer] = sideBySide(
        runs,
        [&] {
            const Image image = ImageFileService::load(source);
            ImageProperties properties = ImageFileService::properties(source);
            properties.insert(ImageProperty::kCGImageDestinationLossyCompressionQuality, 0.9);
            if (!ImageFileService::writeRaster(jpegOut, ImageFileService::kUTTypeJPEG, image.pixels(), properties)) std::exit(1);
        },
        [&] { run("djpeg '" + photo + "' | cjpeg -quality 90 > '" + peerOut + "'"); });

    const Image image = ImageFileService::load(source);
    cv::Mat bgr;
    cv::cvtColor(image.pixels(), bgr, cv::COLOR_RGBA2BGR);
    const QString pngOurs = QString::fromStdString((scratch / "ours.png").string());
    const std::string pngPeer = (scratch / "peer.png").string();
    const auto [ours, peer] = sideBySide(
        runs,
        [&] {
            Utils::sharedUtils().saveImageInSelectedFormat(4, pngOurs, image.pixels());
            if (ImageFileService::load(pngOurs).isNull()) std::exit(1);
        },
        [&] {
            cv::imwrite(pngPeer, bgr);
            if (cv::imread(pngPeer).empty()) std::exit(1);
        });
    return {fs::path(photo).filename().string(), bgr.size(), jpegOurs, jpegPeer, ours, peer};
}

// A camera-sized JPEG made from a smaller photograph.
std::string upscaled(const std::string& photo, cv::Size size, const fs::path& scratch) {
    cv::Mat big;
    cv::resize(cv::imread(photo), big, size, 0, 0, cv::INTER_CUBIC);
    const std::string path = (scratch / ("camera-" + fs::path(photo).stem().string() + ".jpg")).string();
    cv::imwrite(path, big, {cv::IMWRITE_JPEG_QUALITY, 92});
    return path;
}

// One read of each format made from the photo: its counts, then the times.
void measureReads(const std::string& photo, int runs, const fs::path& scratch) {
    const cv::Mat bgr = cv::imread(photo);
    std::printf("\n| read | opens | decoder parses | metadata parses | read ms | imread ms | ratio |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const char* extension : {".jpg", ".png", ".tif"}) {
        const std::string path = (scratch / (std::string("read") + extension)).string();
        if (!cv::imwrite(path, bgr)) std::exit(1);
        const QString file = QString::fromStdString(path);
        watch(path);
        if (!ImageFileService::read(file)) std::exit(1);
        const ParseCounts counts = counted();
        const auto [ours, peer] = sideBySide(
            runs, [&] { (void)ImageFileService::read(file); }, [&] { (void)cv::imread(path, cv::IMREAD_UNCHANGED); });
        std::printf("| %s | %d | %d | %d | %.1f | %.1f | %.2fx |\n", extension + 1, counts.opens, counts.decoders,
                    counts.metadata, 1000 * ours, 1000 * peer, ours / peer);
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    cv::Size camera;
    bool readsOnly = false;
    std::vector<std::string> photos;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (arg == "--camera" && i + 1 < argc)
            std::sscanf(argv[++i], "%dx%d", &camera.width, &camera.height);
        else if (arg == "--reads")
            readsOnly = true;
        else
            photos.push_back(arg);
    }
    if (photos.empty()) {
        std::fprintf(stderr, "usage: imaging_bench [--runs N] [--camera WxH] [--reads] PHOTO...\n");
        return 2;
    }
    const fs::path scratch = fs::temp_directory_path() / ("imaging-bench-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    if (readsOnly) {
        measureReads(photos.front(), runs, scratch);
        fs::remove_all(scratch);
        return 0;
    }
    if (camera.area() > 0) photos.push_back(upscaled(photos.front(), camera, scratch));
    std::printf("| photo | size | JPEG load+write ours s | djpeg|cjpeg s | ratio | PNG step ours ms/MP | OpenCV ms/MP | ratio |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (const std::string& photo : photos) {
        const Row r = measure(photo, runs, scratch);
        const double mp = r.size.area() / 1e6;
        std::printf("| %s | %dx%d | %.3f | %.3f | %.2fx | %.1f | %.1f | %.2fx |\n", r.photo.c_str(), r.size.width,
                    r.size.height, r.jpegOurs, r.jpegPeer, r.jpegOurs / r.jpegPeer, 1000 * r.pngOurs / mp,
                    1000 * r.pngPeer / mp, r.pngOurs / r.pngPeer);
        std::fflush(stdout);
    }
    measureReads(photos.front(), runs, scratch);
    fs::remove_all(scratch);
    return 0;
}
