// Random bytes as a shot log: as a whole file, and as the body of a file whose
// header, fingerprints and checksum are sound, so that the fuzzer reaches the
// tables and the moves. Nothing may crash; a refusal names its fault; a body
// that decodes encodes and decodes again to the same moves, and a whole file
// that is taken holds exactly those moves.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "history/LogFile.h"
#include "table/Rack.h"

namespace {

using namespace pool;

// The progress file the logs are read against: a fresh rack.
const ProgressRecord& Progress() {
    static const ProgressRecord record = [] {
        ProgressRecord r;
        r.PlayerAName = "甲";
        r.PlayerBName = "乙";
        const TableState rack = RackedTable();
        r.BallX = rack.x;
        r.BallY = rack.y;
        r.RoundNo = 1;
        r.Shooter = "A";
        return r;
    }();
    return record;
}

const std::string& ProgressBytes() {
    static const std::string bytes = *WriteProgressText(Progress());
    return bytes;
}

// A sound file around a body: the header of an empty log, the body, the checksum.
std::string SealedAround(std::string_view body) {
    static const std::string header = [] {
        StoredShotLog empty;
        empty.end.progress = Progress();
        const std::string file = WriteShotLog(empty, ProgressBytes());
        return file.substr(0, file.size() - 8 - EncodeShotLogBody({}, empty.end).size());
    }();
    std::string file = header + std::string(body);
    const uint64_t sum = Fingerprint(file);
    for (int i = 0; i < 8; ++i)
        file += static_cast<char>(sum >> (8 * i));
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ShotLogReadResult whole = ReadShotLog(bytes, ProgressBytes(), Progress());
    if (!whole.log && whole.fault == ShotLogFault::None)
        __builtin_trap();

    std::vector<Move> moves;
    TableSnapshot end;
    std::string detail;
    const bool decoded = DecodeShotLogBody(bytes, Progress(), moves, end, detail);
    if (!decoded && detail.empty())
        __builtin_trap();
    if (decoded) {
        std::vector<Move> again;
        TableSnapshot againEnd;
        if (!DecodeShotLogBody(EncodeShotLogBody(moves, end), Progress(), again, againEnd, detail) ||
            again != moves || !(againEnd == end))
            __builtin_trap();
    }
    const ShotLogReadResult sealed = ReadShotLog(SealedAround(bytes), ProgressBytes(), Progress());
    if (sealed.log && (!decoded || sealed.log->moves != moves))
        __builtin_trap();
    if (!sealed.log && sealed.fault == ShotLogFault::None)
        __builtin_trap();
    return 0;
}
