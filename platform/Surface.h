#pragma once
// Picture surfaces and the two drawing operations of the table: rectangle
// copies with three raster operations, and one-pixel lines.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pool {

// Memory for the pixels of pictures. A picture of the table's size takes a
// few hundred pages; where the system backs it with one large page instead,
// opening the window costs a few page faults rather than thousands.
void* AllocatePixels(size_t bytes);
void FreePixels(void* pixels, size_t bytes) noexcept;

template <class T> struct PixelAllocator {
    using value_type = T;
    PixelAllocator() = default;
    template <class U> PixelAllocator(const PixelAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(AllocatePixels(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { FreePixels(p, n * sizeof(T)); }
    template <class U> bool operator==(const PixelAllocator<U>&) const { return true; }
};

// A colour as the game stores it: red + 256 * green + 65536 * blue.
using ColorRef = uint32_t;

constexpr ColorRef Rgb(int red, int green, int blue) {
    return static_cast<ColorRef>(red) | (static_cast<ColorRef>(green) << 8) |
           (static_cast<ColorRef>(blue) << 16);
}

enum class RasterOp { SrcCopy, SrcAnd, SrcPaint };

// A fixed-size picture of 24-bit colours. Pixels are kept as 0xFFRRGGBB words
// so the Qt view can wrap the buffer as an RGB32 image without copying it.
class Surface {
  public:
    Surface() = default;
    Surface(int width, int height, uint32_t fill = 0xFF000000u);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Pixel access in 0xRRGGBB form (no alpha). Out-of-range reads give 0.
    uint32_t Pixel(int x, int y) const;
    void SetPixel(int x, int y, uint32_t rgb);
    void Fill(uint32_t rgb);

    const uint32_t* Data() const { return pixels_.data(); }
    uint32_t* Data() { return pixels_.data(); }
    int BytesPerLine() const { return width_ * 4; }

    // Recreates the picture at a new size; the old content is lost.
    void Resize(int width, int height, uint32_t rgb = 0);

    bool operator==(const Surface& other) const = default;

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t, PixelAllocator<uint32_t>> pixels_;
};

// Copies a w x h rectangle of src at (sx, sy) onto dst at (x, y), clipped to
// both surfaces: pixels that fall outside either surface are left alone.
void BitBlt(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy, RasterOp op);

// A solid one-pixel line from (x1, y1) to (x2, y2), both ends drawn; the
// coordinates are rounded to whole pixels first.
void Line(Surface& dst, double x1, double y1, double x2, double y2, uint32_t rgb);

// A table coordinate as a whole pixel: the nearest integer, a half to the
// even neighbour (194.5 -> 194, 181.5 -> 182). Values beyond the int range
// are clamped, so a parked ball always lands far off every picture.
int ToPixel(double value);

} // namespace pool
