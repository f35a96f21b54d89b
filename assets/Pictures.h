#pragma once
// Every picture of the game under a name, and the file that carries them all.
// The build draws the pictures once with the artwork code (assets/Artwork.h),
// writes them into that file and embeds it in the program, so opening the
// window copies pixels instead of drawing them (assets/EmbeddedPictures.h).

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Surface.h"

namespace pool {

struct PictureRecipe {
    const char* name;
    Surface (*draw)();
};

// Every picture, in the order of the file. The icons ("icon16" .. "icon64")
// keep their words as 0xAARRGGBB, alpha included, as artwork::IconArgb gives them.
std::span<const PictureRecipe> PictureRecipes();

// The sizes of the window icon: the desktop takes larger ones from the
// installed icon theme.
inline constexpr int kIconSizes[] = {16, 24, 32, 48, 64};
std::string IconPictureName(int size);

struct NamedPicture {
    std::string name;
    Surface picture;
};

// The file: "POOLPIC1", the number of pictures, then per picture the length
// of its name, the name padded with zeros to whole words, its width, its
// height and its pixel words, every number a 32-bit word in the machine's
// order (the file never leaves the build that made it).
std::string WritePictureFile(const std::vector<NamedPicture>& pictures);
// Every picture of the list, drawn now.
std::vector<NamedPicture> DrawAllPictures();

// One picture from the file; nothing when the file does not hold it or does
// not read as a picture file.
std::optional<Surface> FindPicture(std::span<const unsigned char> file, std::string_view name);
// The same into a surface that may already have the picture's size, whose
// pixels are then written in place. False (and `into` unchanged) when the
// file does not hold the picture.
bool ReadPicture(std::span<const unsigned char> file, std::string_view name, Surface& into);
// The names in the file, in its order; nothing when it does not read.
std::optional<std::vector<std::string>> PictureNames(std::span<const unsigned char> file);

} // namespace pool
