#include "window/qt/Fonts.h"

#include <QApplication>
#include <QFont>

namespace pool {

void InstallFonts() {
    for (const char* name : {"宋体", "SimSun", "MS Sans Serif", "新宋体", "NSimSun", "Marlett"})
        QFont::insertSubstitution(QString::fromUtf8(name), kChineseFace);
    QFont font(kChineseFace, 9);
    QApplication::setFont(font);
}

} // namespace pool
