#pragma once

// Our Gaussian blur on premultiplied ARGB and the saturation filter of glass backdrops.
// Wide blurs run recursively in both directions of each axis, so their cost does not grow
// with sigma; edges repeat the nearest pixel.

#include <QImage>

#include <array>

namespace quorvel {

// Blurs in place; an image neither RGB32 nor premultiplied ARGB is converted to
// premultiplied ARGB first. Sigma ≤ 0 or an empty image changes nothing. Small sigmas run
// as a direct convolution (blur_direct.h), middle ones through a half-size copy
// (blur_halved.h), the others recursively.
void gaussianBlur(QImage &image, double sigma);

// The saturation matrix with the luminance weights 0.2126, 0.7152, 0.0722 applied to one
// colour, unclamped: grey stays grey, 0 gives the luminance, 1 changes nothing.
std::array<double, 3> saturateRgb(double red, double green, double blue, double factor);

// Applies the saturation matrix to every pixel of a premultiplied image, clamping each
// channel to 0…alpha.
void saturate(QImage &image, double factor);

// What a glass surface shows of its backdrop: blurred, then saturated, then clamped.
void frostBackdrop(QImage &image, double sigma, double saturation);

// How many blurs ran in this process (the benchmark and the tests count repeats).
quint64 blurRunCount();

// The sigma of a shadow's blur radius.
double sigmaOfBlurRadius(double blurRadius);

} // namespace quorvel
