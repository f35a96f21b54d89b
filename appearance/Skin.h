#pragma once
// Skin files: "*.Skn" text files in the "Skin" folder that list every pixel of
// a caption picture and a border picture, and LoadSkin, which reads one into
// the window's user picture stores and frames the window with them.
//
// The file, read value by value from its start; values are whole decimal
// numbers separated by commas or line ends, blanks around them ignored:
//
//   Xc, Yc                  last column and row of the caption picture
//   (Xc+1) x (Yc+1) colours row by row, each row left to right
//   Xb, Yb                  last column and row of the border picture
//   (Xb+1) x (Yb+1) colours the same way
//
// A colour is red + 256 green + 65536 blue. Anything after the last border
// pixel is ignored.

#include <cstdint>
#include <istream>
#include <stdexcept>
#include <string>

#include "platform/Surface.h"

namespace pool {

class NcWindow;
class cNeoCaption;

inline constexpr const char* kSkinExtension = ".Skn";
// The largest picture side a skin file may give; larger is a broken file.
inline constexpr int kSkinMaxSide = 4096;
// The bytes one value may take between its separators, blanks included. A
// value is at most a sign and eight digits; this leaves room for any blanks a
// hand-edited file puts around it, and stops a run of bytes that never
// separates (NUL bytes, say) at once.
inline constexpr std::uint64_t kSkinValueMaxBytes = 4096;
// The bytes a skin file may take up to its last border pixel. The largest
// skin, two pictures of 4096 x 4096, is about 300 MB written plainly (eight
// digits and a comma a pixel) and about 335 MB with a blank after every comma;
// 16 bytes a pixel, 512 MiB, keeps every such file with room to spare. A
// stream that never ends (empty lines without end) stops after about as long
// as the largest real skin takes to read: seconds, not for ever.
inline constexpr std::uint64_t kSkinFileMaxBytes = 2 * std::uint64_t{kSkinMaxSide} * kSkinMaxSide * 16;
// Pixels of a user store that a smaller skin picture does not reach.
inline constexpr ColorRef kSkinFillColor = Rgb(192, 192, 192);

// What went wrong in an appearance routine; the start-up set-up reports the
// last one.
enum class AppearanceFailure {
    None,
    NotANumber,      // a value that should be a number is not one
    PastEnd,         // the file ends before all of its values were read
    BadSkinFile,     // a size or colour out of range, a value or a file beyond its bound, or
                     // a path to something that is not a regular file
    BadSettingsFile, // the settings file is over its size limit or no regular file
    Other,           // anything else (a file that does not open); no message
};

class SkinFileError : public std::runtime_error {
  public:
    explicit SkinFileError(AppearanceFailure failure);
    AppearanceFailure Failure() const { return failure_; }

  private:
    AppearanceFailure failure_;
};

// How much of a skin file the reader takes before it calls it broken.
struct SkinReadLimits {
    std::uint64_t valueBytes = kSkinValueMaxBytes;
    std::uint64_t fileBytes = kSkinFileMaxBytes;
};

// Reads both pictures of a skin file. Each is set into its store from the
// top-left, keeping the store's size: columns and rows beyond it are read and
// dropped, the part the file does not reach is kSkinFillColor. The caption
// store is filled before the border is read. Throws SkinFileError; a value or
// the bytes up to the last value beyond their limit are a BadSkinFile.
void ReadSkin(std::istream& in, Surface& caption, Surface& border, const SkinReadLimits& limits = {});

// Writes pictures as a skin file.
void WriteSkin(std::ostream& out, const Surface& caption, const Surface& border);

// Loads the skin file at `path` into desk.pictures.UserPicCaption and
// UserPicBorder and attaches the painter to the window with them. A path with
// no file behind it attaches the built-in pictures and shows its message. A
// file that cannot be read throws SkinFileError with the painter left
// detached; a path to anything but a regular file (a folder, a FIFO, a
// device) is never read and is a BadSkinFile.
void LoadSkin(const std::string& path, NcWindow& window, cNeoCaption& painter);

} // namespace pool
