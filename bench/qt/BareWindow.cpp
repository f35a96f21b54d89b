// The yardstick of the start-up benchmark: a bare Qt window of the table
// window's size with a menu bar and a status bar, built without any of the
// game, so none of the game's start-up is paid here.
//   pool_bare_window <start ns> [latin]
// prints the nanoseconds from <start ns> (steady clock) to its first frame.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <cstdlib>
#include <cstring>

#include "bench/qt/FirstFrame.h"

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    const long long startNs = std::atoll(argv[1]);
    const bool latin = argc > 2 && std::strcmp(argv[2], "latin") == 0;
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QMainWindow window;
    const char* chinese[] = {"单机游戏(&B)", "网络游戏(&N)", "控制器(&C)", "外观设置(&S)", "帮助(&H)"};
    const char* english[] = {"&Game", "&Network", "&Control", "&Skin", "&Help"};
    for (int i = 0; i < 5; ++i)
        window.menuBar()
            ->addMenu(QString::fromUtf8(latin ? english[i] : chinese[i]))
            ->addAction(QStringLiteral("..."));
    window.statusBar()->addWidget(
        new QLabel(latin ? QStringLiteral("Player:") : QStringLiteral("当前击球手：")));
    window.setCentralWidget(new QWidget);
    window.setFixedSize(792, 526);
    pool::ReportFirstFrame(&window, startNs);
    window.show();
    return app.exec();
}
