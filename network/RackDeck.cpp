#include "network/RackDeck.h"

namespace pool::net {

void RackDeck::Replace(const RackFrames& frames) {
    frames_.assign(frames.begin(), frames.end());
}

bool RackDeck::Add(const RackFrames& frames) {
    if (frames_.size() + frames.size() > kMaxFrames)
        return false;
    frames_.insert(frames_.end(), frames.begin(), frames.end());
    return true;
}

RackFrames RackDeck::Front() const {
    RackFrames front{};
    for (size_t i = 0; i < front.size() && i < frames_.size(); ++i)
        front[i] = frames_[i];
    return front;
}

double RackDeck::NextUniform(Screen& fallback) {
    if (frames_.empty())
        return fallback.Random();
    const uint8_t frame = frames_.front();
    frames_.pop_front();
    // The middle of the frame's seventh: a rack's int(r * 7) gives it back.
    return (frame + 0.5) / kRackFrameCount;
}

RackFrames RackDeck::Draw(Screen& source) {
    RackFrames frames{};
    for (uint8_t& frame : frames) {
        const int drawn = static_cast<int>(source.Random() * kRackFrameCount);
        frame = static_cast<uint8_t>(drawn < 0 ? 0 : drawn >= kRackFrameCount ? kRackFrameCount - 1 : drawn);
    }
    return frames;
}

} // namespace pool::net
