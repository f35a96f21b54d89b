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
// Pixels of a user store that a smaller skin picture does not reach.
inline constexpr ColorRef kSkinFillColor = Rgb(192, 192, 192);

// What went wrong in an appearance routine; the start-up set-up reports the
// last one.
enum class AppearanceFailure {
    None,
    NotANumber,  // a value that should be a number is not one
    PastEnd,     // the file ends before all of its values were read
    BadSkinFile, // a size or colour out of range, or a number too long to be one
    Other,       // anything else (a file that does not open); no message
};

class SkinFileError : public std::runtime_error {
  public:
    explicit SkinFileError(AppearanceFailure failure);
    AppearanceFailure Failure() const { return failure_; }

  private:
    AppearanceFailure failure_;
};

// Reads both pictures of a skin file. Each is set into its store from the
// top-left, keeping the store's size: columns and rows beyond it are read and
// dropped, the part the file does not reach is kSkinFillColor. The caption
// store is filled before the border is read. Throws SkinFileError.
void ReadSkin(std::istream& in, Surface& caption, Surface& border);

// Writes pictures as a skin file.
void WriteSkin(std::ostream& out, const Surface& caption, const Surface& border);

// Loads the skin file at `path` into desk.pictures.UserPicCaption and
// UserPicBorder and attaches the painter to the window with them. A path with
// no file behind it attaches the built-in pictures and shows its message. A
// file that cannot be read throws SkinFileError with the painter left
// detached.
void LoadSkin(const std::string& path, NcWindow& window, cNeoCaption& painter);

} // namespace pool
