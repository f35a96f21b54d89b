#include "assets/EmbeddedPictures.h"

#include "assets/Pictures.h"

// The file the build wrote (POOL_PICTURE_FILE, see CMakeLists.txt), taken into
// the program's read-only data as it is.
#define POOL_STRINGIFY2(x) #x
#define POOL_STRINGIFY(x) POOL_STRINGIFY2(x)
asm(".section .rodata\n"
    ".balign 16\n"
    ".global pool_embedded_pictures\n"
    ".hidden pool_embedded_pictures\n"
    "pool_embedded_pictures:\n"
    ".incbin \"" POOL_STRINGIFY(POOL_PICTURE_FILE) "\"\n"
                                                   ".global pool_embedded_pictures_end\n"
                                                   ".hidden pool_embedded_pictures_end\n"
                                                   "pool_embedded_pictures_end:\n"
                                                   ".previous\n");

extern "C" const unsigned char pool_embedded_pictures[];
extern "C" const unsigned char pool_embedded_pictures_end[];

namespace pool {

std::span<const unsigned char> EmbeddedPictureFile() {
    return {pool_embedded_pictures, pool_embedded_pictures_end};
}

void LoadGamePicture(std::string_view name, Surface& into) {
    if (ReadPicture(EmbeddedPictureFile(), name, into))
        return;
    into = Surface();
    for (const PictureRecipe& recipe : PictureRecipes())
        if (recipe.name == name)
            into = recipe.draw();
}

Surface GamePicture(std::string_view name) {
    Surface picture;
    LoadGamePicture(name, picture);
    return picture;
}

} // namespace pool
