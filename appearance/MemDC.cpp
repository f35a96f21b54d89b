/*
 * Replaces the surface whenever one side must grow and keeps the other side's size, so a reused
 * buffer settles at the largest width and height asked for.
 */
#include "appearance/MemDC.h"

#include <algorithm>

#include "appearance/TextRuns.h"

namespace pool {

cMemDC::~cMemDC() {
    ForgetTextRuns(surface_);
}

void cMemDC::CreateSurface(int width, int height) {
    surface_ = Surface();
    if (width <= 0 || height <= 0)
        return;
    surface_ = Surface(width, height);
}

void cMemDC::SetWidth(int width) {
    // The max keeps the other side at least 1, because CreateSurface leaves an empty surface when
    // a side is 0.
    if (width > surface_.Width())
        CreateSurface(width, std::max(surface_.Height(), 1));
}

void cMemDC::SetHeight(int height) {
    if (height > surface_.Height())
        CreateSurface(std::max(surface_.Width(), 1), height);
}

void cMemDC::CreateFromPicture(const Surface& picture) {
    SetWidth(picture.Width());
    SetHeight(picture.Height());
    BitBlt(surface_, 0, 0, picture.Width(), picture.Height(), picture, 0, 0, RasterOp::SrcCopy);
}

} // namespace pool
