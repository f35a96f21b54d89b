#pragma once
// Text kept as text beside the pictures it was drawn into. On a scaled
// desktop the caption, the menu bar and the popups are composed at one
// picture pixel per window pixel and shown enlarged; drawn into the picture,
// their text would come out as coarse blocks. There the platform keeps each
// piece of text as a run instead of pixels, the runs follow the pictures
// through the copies that compose the caption, and the window draws them
// over the enlarged picture at the screen's own resolution.
//
// Runs are kept per picture (by its address) until the picture is painted
// over again; nothing is kept unless the platform adds runs.

#include <string>
#include <vector>

#include "appearance/NcPlatform.h"
#include "appearance/NcWindow.h"
#include "platform/Surface.h"

namespace pool {

struct TextRun {
    LogFont font;
    std::string text;
    Rect rect; // where the text is laid out, in the picture's pixels
    Rect clip; // the part of the picture it may cover
    ColorRef colour = 0;
    unsigned format = 0; // DT_ flags as given to DrawText
    bool operator==(const TextRun&) const = default;
};

// A run drawn into the picture, on top of the runs it already has.
void AddTextRun(const Surface& picture, TextRun run);
// The picture's runs in drawing order.
const std::vector<TextRun>& TextRunsOf(const Surface& picture);
// The area was painted over: the runs lose that part of their clip.
void EraseTextRuns(const Surface& picture, const Rect& area);
// The picture is gone or painted over completely.
void ForgetTextRuns(const Surface& picture);

// BitBlt with SRCCOPY, and the runs go with the pixels: the copied area of
// dst loses its runs and gets those of src inside the copied rectangle,
// moved and clipped alike. src may be dst.
void CopyWithText(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy);

} // namespace pool
