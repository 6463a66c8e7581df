#pragma once

// The backdrop blur at reduced resolution: a wide blur loses nothing a smaller image cannot
// hold, so the image is averaged down, blurred there with the sigma that is left once the
// averaging and the way back up are counted, and drawn back up with linear interpolation.
// It stays within the full blur's bound of an exact Gaussian.

#include <QImage>

namespace quorvel {

// The factor the image is reduced by for a sigma: 1 (no reduction) below sigma 5, then
// the largest of 4 and 2 that leaves at least 2.2 pixels of sigma at the reduced size.
int blurReduction(double sigma);

// The sigma to blur with at the reduced size, the reduction's own blur taken off.
double reducedSigma(double sigma, int factor);

// The mean of each factor × factor block of `area` (factor 1, 2 or 4), as premultiplied
// ARGB; where the area leaves the image, the image's edge pixels repeat. The image is
// premultiplied ARGB or RGB32.
QImage averageDown(const QImage &image, const QRect &area, int factor);

// Linear interpolation of a reduced image back up, written into `image` (premultiplied
// ARGB), pixel centres lined up with the blocks averageDown took; `image` holds the part of
// the full size that starts at `offset`.
void interpolateUp(const QImage &small, QImage &image, int factor, QPoint offset = QPoint());

// Blurs like gaussianBlur, at the reduced resolution blurReduction gives.
void reducedGaussianBlur(QImage &image, double sigma);

// Like frostBackdrop (blur, saturate, clamp), saturating at the reduced resolution.
void reducedFrostBackdrop(QImage &image, double sigma, double saturation);

} // namespace quorvel
