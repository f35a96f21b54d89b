// Makes skin files from pictures, and the pictures to start a skin from:
//
//   skin_from_png CAPTION.png [BORDER.png] OUT.Skn
//       writes a skin file with the caption picture and the border picture
//       (the game's own border when none is given);
//   skin_from_png --built-in CAPTION.png BORDER.png
//       writes the game's built-in caption (640 x 48) and border (70 x 10)
//       pictures, whose layout a skin follows.
//
// Transparency is ignored: a skin is opaque.
#include <QImage>
#include <QString>
#include <cstdio>
#include <fstream>

#include "appearance/Skin.h"
#include "assets/Artwork.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: skin_from_png CAPTION.png [BORDER.png] OUT.Skn\n"
                         "       skin_from_png --built-in CAPTION.png BORDER.png\n");
    return 2;
}

bool Load(const char* file, pool::Surface& picture) {
    QImage image;
    if (!image.load(QString::fromLocal8Bit(file))) {
        std::fprintf(stderr, "skin_from_png: cannot read the picture %s\n", file);
        return false;
    }
    if (image.width() > pool::kSkinMaxSide || image.height() > pool::kSkinMaxSide) {
        std::fprintf(stderr, "skin_from_png: %s is larger than %d pixels a side\n", file, pool::kSkinMaxSide);
        return false;
    }
    image = image.convertToFormat(QImage::Format_RGB32);
    picture = pool::Surface(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            picture.SetPixel(x, y, image.pixel(x, y) & 0xFFFFFF);
    return true;
}

bool Save(const pool::Surface& picture, const char* file) {
    QImage image(picture.Width(), picture.Height(), QImage::Format_RGB32);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            image.setPixel(x, y, 0xFF000000u | picture.Pixel(x, y));
    if (!image.save(QString::fromLocal8Bit(file), "PNG")) {
        std::fprintf(stderr, "skin_from_png: cannot write %s\n", file);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--built-in")
        return Save(pool::artwork::CaptionPicture(), argv[2]) && Save(pool::artwork::BorderPicture(), argv[3])
                   ? 0
                   : 1;
    if (argc != 3 && argc != 4)
        return Usage();
    pool::Surface caption;
    pool::Surface border = pool::artwork::BorderPicture();
    if (!Load(argv[1], caption) || (argc == 4 && !Load(argv[2], border)))
        return 1;
    const char* out = argv[argc - 1];
    std::ofstream file(out, std::ios::binary);
    pool::WriteSkin(file, caption, border);
    file.close();
    if (!file) {
        std::fprintf(stderr, "skin_from_png: cannot write %s\n", out);
        return 1;
    }
    return 0;
}
