#include "platform/Surface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <sys/mman.h>

namespace pool {

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

// Pictures from half a megabyte on get memory of their own in whole large
// pages (2 MB on x86-64), asked to be backed by large pages. The sanitizers
// keep every picture in the allocator they watch.
constexpr size_t kLargePage = size_t{2} << 20;
constexpr size_t kLargePicture = size_t{512} << 10;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLargePages = false;
#else
constexpr bool kLargePages = true;
#endif

size_t InLargePages(size_t bytes) {
    return (bytes + kLargePage - 1) / kLargePage * kLargePage;
}

} // namespace

void* AllocatePixels(size_t bytes) {
    if (kLargePages && bytes >= kLargePicture) {
        // Map one large page more than needed and keep the aligned part.
        const size_t length = InLargePages(bytes);
        void* mapped =
            mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        const auto start = reinterpret_cast<uintptr_t>(mapped);
        const uintptr_t aligned = (start + kLargePage - 1) & ~(kLargePage - 1);
        if (aligned > start)
            munmap(mapped, aligned - start);
        if (const size_t tail = start + kLargePage - aligned)
            munmap(reinterpret_cast<void*>(aligned + length), tail);
        madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
        return reinterpret_cast<void*>(aligned);
    }
    if (void* p = std::malloc(bytes > 0 ? bytes : 1))
        return p;
    throw std::bad_alloc();
}

void FreePixels(void* pixels, size_t bytes) noexcept {
    if (kLargePages && bytes >= kLargePicture)
        munmap(pixels, InLargePages(bytes));
    else
        std::free(pixels);
}

Surface::Surface(int width, int height, uint32_t fill) {
    Resize(width, height, fill);
}

void Surface::Resize(int width, int height, uint32_t rgb) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), kOpaque | (rgb & 0xFFFFFFu));
}

uint32_t Surface::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    return pixels_[static_cast<size_t>(y) * width_ + x] & 0xFFFFFFu;
}

void Surface::SetPixel(int x, int y, uint32_t rgb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    pixels_[static_cast<size_t>(y) * width_ + x] = kOpaque | (rgb & 0xFFFFFFu);
}

void Surface::Fill(uint32_t rgb) {
    std::fill(pixels_.begin(), pixels_.end(), kOpaque | (rgb & 0xFFFFFFu));
}

void BitBlt(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy, RasterOp op) {
    // Work in 64 bits so parked places such as (10000, 10000) or the
    // clamped extremes of ToPixel never overflow.
    int64_t dx0 = x, dy0 = y, sx0 = sx, sy0 = sy, cw = w, ch = h;
    if (cw <= 0 || ch <= 0)
        return;
    // Clip against the source.
    if (sx0 < 0) {
        dx0 -= sx0;
        cw += sx0;
        sx0 = 0;
    }
    if (sy0 < 0) {
        dy0 -= sy0;
        ch += sy0;
        sy0 = 0;
    }
    cw = std::min<int64_t>(cw, src.Width() - sx0);
    ch = std::min<int64_t>(ch, src.Height() - sy0);
    // Clip against the destination.
    if (dx0 < 0) {
        sx0 -= dx0;
        cw += dx0;
        dx0 = 0;
    }
    if (dy0 < 0) {
        sy0 -= dy0;
        ch += dy0;
        dy0 = 0;
    }
    cw = std::min<int64_t>(cw, dst.Width() - dx0);
    ch = std::min<int64_t>(ch, dst.Height() - dy0);
    if (cw <= 0 || ch <= 0)
        return;

    const int64_t srcStride = src.Width();
    const int64_t dstStride = dst.Width();
    // Copy through a temporary row when source and destination are the same
    // picture, so overlapping rectangles copy as if from a snapshot.
    std::vector<uint32_t> row(static_cast<size_t>(cw));
    const bool same = &dst == &src;
    auto copyRows = [&](int64_t r) {
        const uint32_t* s = src.Data() + (sy0 + r) * srcStride + sx0;
        uint32_t* d = dst.Data() + (dy0 + r) * dstStride + dx0;
        if (same) {
            std::copy(s, s + cw, row.begin());
            s = row.data();
        }
        switch (op) {
        case RasterOp::SrcCopy:
            std::copy(s, s + cw, d);
            break;
        case RasterOp::SrcAnd:
            for (int64_t i = 0; i < cw; ++i)
                d[i] &= s[i];
            break;
        case RasterOp::SrcPaint:
            for (int64_t i = 0; i < cw; ++i)
                d[i] |= s[i];
            break;
        }
    };
    if (same && dy0 > sy0) {
        for (int64_t r = ch - 1; r >= 0; --r)
            copyRows(r);
    } else {
        for (int64_t r = 0; r < ch; ++r)
            copyRows(r);
    }
}

int ToPixel(double value) {
    if (std::isnan(value))
        return std::numeric_limits<int>::min() / 2;
    // nearbyint rounds halves to even in the default rounding mode.
    const double rounded = std::nearbyint(value);
    constexpr double kLimit = std::numeric_limits<int>::max() / 2;
    return static_cast<int>(std::clamp(rounded, -kLimit, kLimit));
}

void Line(Surface& dst, double x1, double y1, double x2, double y2, uint32_t rgb) {
    int64_t ax = ToPixel(x1), ay = ToPixel(y1);
    const int64_t bx = ToPixel(x2), by = ToPixel(y2);
    const int64_t dx = std::llabs(bx - ax), dy = -std::llabs(by - ay);
    const int64_t stepX = ax < bx ? 1 : -1, stepY = ay < by ? 1 : -1;
    // Skip lines that cannot touch the picture at all (a route line never
    // does this, but a corrupt state must not loop for billions of pixels).
    if ((ax < 0 && bx < 0) || (ay < 0 && by < 0) || (ax >= dst.Width() && bx >= dst.Width()) ||
        (ay >= dst.Height() && by >= dst.Height()))
        return;
    int64_t err = dx + dy;
    for (;;) {
        if (ax >= 0 && ay >= 0 && ax < dst.Width() && ay < dst.Height())
            dst.SetPixel(static_cast<int>(ax), static_cast<int>(ay), rgb);
        if (ax == bx && ay == by)
            break;
        const int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            ax += stepX;
        }
        if (e2 <= dx) {
            err += dx;
            ay += stepY;
        }
    }
}

} // namespace pool
