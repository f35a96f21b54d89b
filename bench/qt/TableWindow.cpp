// The game's start as app/main.cpp does it, with the first frame reported
// (bench/qt/FirstFrame.h) and the settings and folders in a given folder;
// built with the game's libraries only, like the game itself.
//   pool_table_window <start ns> <program folder>
#include <QApplication>
#include <cstdlib>
#include <filesystem>

#include "bench/qt/FirstFrame.h"
#include "platform/Files.h"
#include "window/qt/DeskWindow.h"
#include "window/qt/Fonts.h"
#include "window/qt/GameIcon.h"

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    const long long startNs = std::atoll(argv[1]);
    const std::filesystem::path folder = argv[2];
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("deskpool"));
    pool::InstallFonts();
    QApplication::setWindowIcon(pool::GameIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("deskpool"));
    pool::SetProgramFolder(folder);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    pool::DeskWindow window;
    pool::ReportFirstFrame(&window, startNs);
    window.show();
    return app.exec();
}
