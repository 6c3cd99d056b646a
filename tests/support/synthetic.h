#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

// Small pictures made on the spot for tests: no photograph is ever committed.
namespace fixtures {

struct Picture {
    std::string name;  // readable test-case name
    cv::Mat image;     // BGR (or grey) as cv::imread would give it
};

// Test parameters print as their name, not as bytes.
inline void PrintTo(const Picture& p, std::ostream* os) { *os << p.name; }

// Uniform noise of the given size and type from a fixed seed.
cv::Mat noise(int rows, int cols, int type, unsigned seed = 7);
// Horizontal colour ramp with a dark rectangle in its lower left: bright and
// shadowed parts in one picture, like a backlit photo.
cv::Mat gradientWithShadow(int rows, int cols, int type = CV_8UC3);
cv::Mat constant(int rows, int cols, int type, double value);
// A photo-like 8-bit BGR scene: a smooth colour gradient, shapes with hard
// edges, a grating, wood-like grain and fine low-contrast texture.
cv::Mat texturedScene(int rows, int cols);
// `picture` (8-bit) plus Gaussian noise of `sigma` levels in every channel, from a fixed seed.
cv::Mat withGaussianNoise(const cv::Mat& picture, double sigma, unsigned seed = 11);

// A tiny PNG (of one pixel of `type`) whose header claims 65535 x 65535 pixels: OpenCV throws on it.
std::string pngClaiming65535Squared(int type = CV_8UC1);

// The engine's table of inputs: odd sizes including 1 x 1, 1 x N and N x 1,
// grey, 16-bit, black, white, noise and a shadowed gradient.
std::vector<Picture> enginePictures();

}  // namespace fixtures
