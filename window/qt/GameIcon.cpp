#include "window/qt/GameIcon.h"

#include <QImage>
#include <QPixmap>

#include "assets/EmbeddedPictures.h"
#include "assets/Pictures.h"

namespace pool {

QIcon GameIcon() {
    QIcon icon;
    for (int size : kIconSizes) {
        const Surface argb = GamePicture(IconPictureName(size));
        // The words are 0xAARRGGBB, as an ARGB32 image keeps them; the copy
        // owns its pixels once the surface is gone.
        const QImage image = QImage(reinterpret_cast<const uchar*>(argb.Data()), argb.Width(), argb.Height(),
                                    argb.BytesPerLine(), QImage::Format_ARGB32)
                                 .copy();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace pool
