#include "history/ShotLog.h"

#include <utility>

namespace pool {

ShotLog shotLog;

namespace {

size_t HeapBytes(const std::string& text) {
    // Short texts live inside the string itself.
    return text.capacity() > 15 ? text.capacity() + 1 : 0;
}

} // namespace

void ShotLog::Reset(bool practice) {
    *this = ShotLog{};
    practice_ = practice;
}

void ShotLog::Restore(bool practice, std::vector<Move> moves, TableSnapshot end) {
    Reset(practice);
    moves_ = std::move(moves);
    position_ = moves_.size();
    end_ = std::move(end);
    hasEnd_ = true;
}

const TableSnapshot& ShotLog::StateAt(size_t position) const {
    return position < moves_.size() ? moves_[position].before : end_;
}

void ShotLog::Record(Move move, const TableSnapshot& after) {
    moves_.resize(position_);
    redo_.clear();
    // Grown by a quarter at a time: a long match wastes little beyond its moves.
    if (moves_.size() == moves_.capacity())
        moves_.reserve(moves_.size() + moves_.size() / 4 + 64);
    moves_.push_back(std::move(move));
    if (moves_.size() > kMaxLoggedMoves)
        moves_.erase(moves_.begin(),
                     moves_.begin() + static_cast<std::ptrdiff_t>(moves_.size() - kMaxLoggedMoves));
    position_ = moves_.size();
    end_ = after;
    hasEnd_ = true;
}

std::optional<size_t> ShotLog::LastStroke(size_t position,
                                          const std::function<bool(const Move&)>& counts) const {
    for (size_t i = std::min(position, moves_.size()); i-- > 0;)
        if (moves_[i].kind == MoveKind::Stroke && (!counts || counts(moves_[i])))
            return i;
    return std::nullopt;
}

bool ShotLog::TakeBack(const std::function<bool(const Move&)>& counts) {
    const std::optional<size_t> stroke = LastStroke(position_, counts);
    if (!stroke)
        return false;
    redo_.push_back(position_);
    position_ = *stroke;
    return true;
}

bool ShotLog::Redo() {
    if (redo_.empty())
        return false;
    position_ = redo_.back();
    redo_.pop_back();
    return true;
}

size_t ShotLog::MemoryBytes() const {
    size_t bytes = sizeof(*this) + moves_.capacity() * sizeof(Move) + redo_.capacity() * sizeof(size_t);
    const auto names = [](const TableSnapshot& s) {
        return HeapBytes(s.progress.PlayerAName) + HeapBytes(s.progress.PlayerBName) +
               HeapBytes(s.progress.Shooter);
    };
    for (const Move& move : moves_)
        bytes += names(move.before);
    return bytes + names(end_);
}

} // namespace pool
