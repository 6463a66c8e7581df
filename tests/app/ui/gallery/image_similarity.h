#pragma once
// The structural similarity (SSIM) of two images of one size: 1 for equal images, lower as
// their local brightness, contrast and structure part. Measured in 8 x 8 windows stepped by
// 4 pixels, each window's value the worst of red, green and blue (a change of colour alone
// counts as much as one of shape). The result is the lowest mean over any area of about
// 32 x 32 pixels, not the whole image's mean: a small piece that changed (a focus ring, an
// arrow) would hardly move the mean of a large, mostly unchanged backdrop.

class QImage;

namespace quorvel::test {

// -1 when the sizes differ or an image is null.
double structuralSimilarity(const QImage &a, const QImage &b);

} // namespace quorvel::test
