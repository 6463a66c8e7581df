#!/usr/bin/env python3
"""Reference Gaussian blur for the look kit's tests.

Reads a raw premultiplied ARGB32 image (width, height, sigma on the command line),
blurs every channel with scipy's exact Gaussian, edges repeated ("nearest"), and writes
the result as raw little-endian float32 channels in the same order.
"""
import sys

import numpy as np
from scipy import ndimage


def main():
    source, target, width, height, sigma = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), float(
        sys.argv[5])
    pixels = np.fromfile(source, dtype=np.uint8).reshape(height, width, 4).astype(np.float64)
    out = np.empty_like(pixels)
    for c in range(4):
        out[:, :, c] = ndimage.gaussian_filter(pixels[:, :, c], sigma, mode="nearest")
    out.astype("<f4").tofile(target)


if __name__ == "__main__":
    main()
