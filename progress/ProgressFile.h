#pragma once
// The progress file: one stored match as 131 text lines, each ended by CR LF.
//
//   1, 2      PlayerAName, PlayerBName               "text" (GBK bytes)
//   3 - 114   per ball 0..15: BallSpriteY, BallSpriteX  integers
//             BallX, BallY, BallVX, BallVY, BallSpeed   decimals
//   115 - 124 per round 1..5: RoundScoresA, RoundScoresB  integers
//   125 - 127 ScoreA, ScoreB, RoundNo                 integers
//   128       Shooter                                 "A" or "B"
//   129, 130  CueInHand, PottedThisShot               #TRUE# / #FALSE#
//   131       PottedCount                             integer
//
// Files written on the original platform load here and the other way round:
// texts are GBK, decimals use "." and keep 15 significant digits, very small
// or large magnitudes take the exponent form (1E-05, 1.5E+20), and a decimal
// reads with or without a zero before the point (".5", "-.5").

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "table/GameState.h"

namespace pool {

inline constexpr int kProgressLineCount = 131;
// No progress file comes near this; anything bigger is not one.
inline constexpr std::uintmax_t kProgressFileMaxBytes = 64 * 1024;

// What a progress file holds, read and checked completely before any of it
// reaches the game.
struct ProgressRecord {
    std::string PlayerAName; // UTF-8
    std::string PlayerBName;
    std::array<int16_t, kBallCount> BallSpriteY{};
    std::array<int16_t, kBallCount> BallSpriteX{};
    std::array<double, kBallCount> BallX{};
    std::array<double, kBallCount> BallY{};
    std::array<double, kBallCount> BallVX{};
    std::array<double, kBallCount> BallVY{};
    std::array<double, kBallCount> BallSpeed{};
    std::array<int16_t, kRoundCount> RoundScoresA{};
    std::array<int16_t, kRoundCount> RoundScoresB{};
    int16_t ScoreA = 0;
    int16_t ScoreB = 0;
    int16_t RoundNo = 0;
    std::string Shooter;
    bool CueInHand = false;
    bool PottedThisShot = false;
    int16_t PottedCount = 0;

    bool operator==(const ProgressRecord&) const = default;
};

// The stored part of a match.
ProgressRecord TakeProgress(const GameState& state);
// Puts a checked record into the game in one step; nothing else changes.
void CommitProgress(const ProgressRecord& record, GameState& state);

// A decimal as the file writes it: at most 15 significant digits, "." as the
// point in every locale, no zero before the point (".5"), the exponent form
// below 1E-04 and from 1E+15 on. Only finite values.
std::string FormatDecimal(double value);
// Reads "-12.5", ".5", "-.5", "7", "1E-05", "1.5e+20"; nothing for any other
// text or a value beyond the range of a double, whatever the sign of its
// exponent ("1" and 400 zeros "E-1" is 1E+399). A value too small for a
// double reads as 0.
std::optional<double> ParseDecimal(std::string_view text);

// Why a file was refused: the line (1-based; the line after the last for a
// short file) and what was wrong there.
struct ProgressError {
    int line = 0;
    std::string reason;
};

struct ProgressReadResult {
    std::optional<ProgressRecord> record; // set when the whole file is sound
    ProgressError error;                  // otherwise
};

// The bytes of a progress file. Nothing when a name cannot be written: a
// character outside GBK, a double quote or a line break in it, or a number
// that is not finite.
std::optional<std::string> WriteProgressText(const ProgressRecord& record);

// Checks the whole text: at most kProgressFileMaxBytes (a longer text is
// refused at the line that holds the first byte past it), exactly 131 values
// of the right forms, texts in valid GBK, round 1 to 5, shooter "A" or "B",
// scores and counts 0 to 15, sprite offsets on the 26-pixel grid of the
// 208 x 156 sprite sheet. Blank lines after the last value are allowed; lines
// may end in LF alone.
ProgressReadResult ReadProgressText(std::string_view bytes);

enum class FileOutcome { Done, NotFound, Failed };

// Reads a progress file whole. Of a file over kProgressFileMaxBytes only its
// first kProgressFileMaxBytes + 1 bytes are read, which ReadProgressText
// refuses. Only a regular file is read: a folder, a FIFO or a device is
// Failed, and opening one never waits.
FileOutcome LoadProgressBytes(const std::filesystem::path& file, std::string& bytes);

// Writes the bytes to a fresh file in the same folder and renames it over
// `file` only when every byte is on disk, then syncs the folder so that the
// new name survives a power cut; a failure leaves `file` as it was. The
// fresh file (".~<name>.<process>-<attempt>.tmp", hidden) is locked while
// it is written, and stale ones in the folder are removed first.
FileOutcome ReplaceProgressFile(const std::filesystem::path& file, std::string_view bytes);

// Replaces a progress file and its companion file together. Both are written
// whole beside their names first; then the progress file is renamed into
// place, then the companion (or an old companion is removed when there is
// none). A failure before the first rename leaves both files as they were;
// the companion carries a fingerprint of its progress file, so one stopped
// between the renames is known by its reader not to belong to the new file.
FileOutcome ReplaceProgressFiles(const std::filesystem::path& file, std::string_view bytes,
                                 const std::filesystem::path& companionFile,
                                 const std::optional<std::string>& companionBytes);

// A store killed at the wrong moment leaves its hidden temporary file behind.
// Removes those in `folder`: only names of our own making, only files no
// running copy of the game holds locked, and only once a minute old (a
// copy of the game writing one without a lock has long finished by then).
// Returns how many went.
inline constexpr int kStaleStoreSeconds = 60;
int RemoveStaleStoreFiles(const std::filesystem::path& folder);
// Whether a file name is one of those temporary files.
bool IsStoreTemporaryName(std::string_view name);

} // namespace pool
