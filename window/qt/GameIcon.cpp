#include "window/qt/GameIcon.h"

#include <QImage>
#include <QPixmap>

#include "assets/Artwork.h"

namespace pool {

QIcon GameIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128}) {
        const std::vector<uint32_t> argb = artwork::IconArgb(size);
        QImage image(size, size, QImage::Format_ARGB32);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                image.setPixel(x, y, argb[static_cast<size_t>(y) * size + x]);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace pool
