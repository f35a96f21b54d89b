#pragma once
// An off-screen picture that only grows: asking for a size no larger than the
// current one keeps the picture (and its content) as it is.

#include "platform/Surface.h"

namespace pool {

class cMemDC {
  public:
    cMemDC() = default;
    cMemDC(const cMemDC&) = default;
    cMemDC& operator=(const cMemDC&) = default;
    // Text kept beside the picture goes with it.
    ~cMemDC();
    Surface& hdc() { return surface_; }
    const Surface& hdc() const { return surface_; }
    int Width() const { return surface_.Width(); }
    int Height() const { return surface_.Height(); }
    // A larger value recreates the picture at the new size; the content is lost.
    void SetWidth(int width);
    void SetHeight(int height);
    // Grows to the picture's size (width first, then height) and copies it in at (0, 0).
    void CreateFromPicture(const Surface& picture);

  private:
    void CreateSurface(int width, int height);
    Surface surface_;
};

} // namespace pool
