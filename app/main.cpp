#include <QApplication>
#include <QDir>

#include "platform/Files.h"
#include "window/qt/DeskWindow.h"
#include "window/qt/Fonts.h"
#include "window/qt/GameIcon.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("deskpool"));
    pool::InstallFonts();
    QApplication::setWindowIcon(pool::GameIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("deskpool"));

    const std::filesystem::path exeFolder = QCoreApplication::applicationDirPath().toStdString();
    pool::SetProgramFolder(pool::ChooseProgramFolder(
        exeFolder, qEnvironmentVariable("XDG_DATA_HOME").toStdString(), QDir::homePath().toStdString()));
    std::error_code error;
    std::filesystem::create_directories(pool::ProgramFolder(), error);

    pool::DeskWindow window;
    window.show();
    return app.exec();
}
