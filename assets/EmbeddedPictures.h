#pragma once
// The picture file that the build drew and embedded in the program.

#include <span>
#include <string_view>

#include "platform/Surface.h"

namespace pool {

// The embedded file's bytes (assets/Pictures.h gives its form).
std::span<const unsigned char> EmbeddedPictureFile();

// The named picture from the embedded file; should the file not hold it, the
// picture is drawn now from its recipe. An unknown name gives an empty surface.
Surface GamePicture(std::string_view name);
// The same into `into`, in place when it already has the picture's size.
void LoadGamePicture(std::string_view name, Surface& into);

} // namespace pool
