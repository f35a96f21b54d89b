// Writes the game's icon in the hicolor theme sizes, drawn by the game's own
// artwork code:  make-icons <folder>  ->  <folder>/<n>x<n>/apps/deskpool.png
#include <QDir>
#include <QImage>
#include <cstdio>

#include "assets/Artwork.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-icons <output folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::vector<uint32_t> argb = pool::artwork::IconArgb(size);
        QImage image(size, size, QImage::Format_ARGB32);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                image.setPixel(x, y, argb[static_cast<size_t>(y) * size + x]);
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
        if (!QDir().mkpath(folder) || !image.save(folder + QStringLiteral("/deskpool.png"), "PNG")) {
            std::fprintf(stderr, "make-icons: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
