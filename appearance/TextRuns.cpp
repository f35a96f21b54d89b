#include "appearance/TextRuns.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>

namespace pool {

namespace {

std::unordered_map<const Surface*, std::vector<TextRun>>& Runs() {
    static std::unordered_map<const Surface*, std::vector<TextRun>> runs;
    return runs;
}

bool Empty(const Rect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

Rect Intersect(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

Rect Moved(const Rect& r, int dx, int dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The run without the area: up to four pieces, the bands above and below the
// area across the whole clip and the pieces left and right of it.
void AppendOutside(std::vector<TextRun>& out, const TextRun& run, const Rect& area) {
    const Rect cut = Intersect(run.clip, area);
    if (Empty(cut)) {
        out.push_back(run);
        return;
    }
    const Rect& c = run.clip;
    const Rect pieces[4] = {{c.left, c.top, c.right, cut.top},
                            {c.left, cut.bottom, c.right, c.bottom},
                            {c.left, cut.top, cut.left, cut.bottom},
                            {cut.right, cut.top, c.right, cut.bottom}};
    for (const Rect& piece : pieces)
        if (!Empty(piece)) {
            out.push_back(run);
            out.back().clip = piece;
        }
}

} // namespace

void AddTextRun(const Surface& picture, TextRun run) {
    run.clip = Intersect(run.clip, {0, 0, picture.Width(), picture.Height()});
    if (!Empty(run.clip))
        Runs()[&picture].push_back(std::move(run));
}

const std::vector<TextRun>& TextRunsOf(const Surface& picture) {
    static const std::vector<TextRun> none;
    const auto it = Runs().find(&picture);
    return it == Runs().end() ? none : it->second;
}

void EraseTextRuns(const Surface& picture, const Rect& area) {
    const auto it = Runs().find(&picture);
    if (it == Runs().end())
        return;
    std::vector<TextRun> kept;
    for (const TextRun& run : it->second)
        AppendOutside(kept, run, area);
    if (kept.empty())
        Runs().erase(it);
    else
        it->second = std::move(kept);
}

void ForgetTextRuns(const Surface& picture) {
    Runs().erase(&picture);
}

void CopyWithText(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy) {
    BitBlt(dst, x, y, w, h, src, sx, sy, RasterOp::SrcCopy);
    if (Runs().empty() || w <= 0 || h <= 0)
        return;
    // The copied rectangle of src, clipped to both pictures as the copy is.
    const auto clamp = [](int64_t v) {
        constexpr int64_t limit = std::numeric_limits<int>::max() / 2;
        return static_cast<int>(std::clamp<int64_t>(v, -limit, limit));
    };
    const int64_t dx = int64_t{x} - sx, dy = int64_t{y} - sy;
    int64_t left = std::max<int64_t>({sx, 0, -dx}), top = std::max<int64_t>({sy, 0, -dy});
    int64_t right = std::min<int64_t>({int64_t{sx} + w, src.Width(), dst.Width() - dx});
    int64_t bottom = std::min<int64_t>({int64_t{sy} + h, src.Height(), dst.Height() - dy});
    if (right <= left || bottom <= top)
        return;
    const Rect from{clamp(left), clamp(top), clamp(right), clamp(bottom)};
    const int mx = clamp(dx), my = clamp(dy);
    std::vector<TextRun> moved;
    for (const TextRun& run : TextRunsOf(src)) {
        const Rect clip = Intersect(run.clip, from);
        if (Empty(clip))
            continue;
        moved.push_back(run);
        moved.back().clip = Moved(clip, mx, my);
        moved.back().rect = Moved(run.rect, mx, my);
    }
    EraseTextRuns(dst, Moved(from, mx, my));
    for (TextRun& run : moved)
        AddTextRun(dst, std::move(run));
}

} // namespace pool
