// Draws every picture of the game and writes them into one file, which the
// build embeds in the program:  bake-pictures <output file>
#include <cstdio>
#include <fstream>

#include "assets/Pictures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bake-pictures <output file>\n");
        return 2;
    }
    const std::string bytes = pool::WritePictureFile(pool::DrawAllPictures());
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "bake-pictures: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
