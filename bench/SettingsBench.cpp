// One apply of the appearance settings, as the table window's start-up and the
// appearance dialog's OK run it: twelve keys read from "Velurio.ini", the
// painter set up with the built-in pictures. Files: a real one, one of blank
// lines and comments up to the size limit, and a megabyte of empty lines.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "appearance/Appearance.h"
#include "appearance/Ini.h"
#include "appearance/NeoCaption.h"
#include "assets/DeskPictures.h"
#include "platform/Desk.h"
#include "platform/Files.h"
#include "table/GameState.h"
#include "tests/appearance/StandInWindow.h"

namespace {

using namespace pool;

std::string RealSettings() {
    return *Utf8ToGbk("[蓝鲸碧波窗口]\r\n激活窗体标题颜色= 16777215\r\n非激活窗体标题颜色= 16777215\r\n"
                      "活动菜单颜色= 16384\r\n当前菜单颜色= 16384\r\n非活动菜单颜色= 16384\r\n"
                      "菜单背景颜色= 12632256\r\n标题字体=宋体\r\n标题字号= 9\r\n菜单字体=宋体\r\n"
                      "菜单字号= 9\r\n窗体背景= 12632256\r\n窗体皮肤文件=默认\r\n");
}

void ApplyOnFile(benchmark::State& state, const std::string& bytes) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("settings-bench-" + std::to_string(getpid()) + ".ini");
    std::ofstream(file, std::ios::binary) << bytes;
    game.IniPath = file.string();
    LoadDeskPictures(desk);
    test::StandInWindow window{WS_SYSMENU | WS_MINIMIZEBOX, {100, 100, 892, 626}, true, 7};
    for (auto _ : state) {
        cNeoCaption painter;
        benchmark::DoNotOptimize(ApplySettings(window, painter));
        painter.Detach();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    std::filesystem::remove(file);
}

void BM_ApplySettingsRealFile(benchmark::State& state) {
    ApplyOnFile(state, RealSettings());
}
BENCHMARK(BM_ApplySettingsRealFile)->Unit(benchmark::kMicrosecond);

void BM_ApplySettingsFileAtTheLimit(benchmark::State& state) {
    // Comments and blank lines before the section, up to 64 KiB.
    std::string bytes;
    const std::string comment = *Utf8ToGbk("; 外观设置的说明\r\n\r\n");
    const std::string settings = RealSettings();
    while (bytes.size() + comment.size() + settings.size() <= 64 * 1024)
        bytes += comment;
    ApplyOnFile(state, bytes + settings);
}
BENCHMARK(BM_ApplySettingsFileAtTheLimit)->Unit(benchmark::kMillisecond);

void BM_ApplySettingsMegabyteOfEmptyLines(benchmark::State& state) {
    ApplyOnFile(state, RealSettings() + std::string(1 << 20, '\n'));
}
BENCHMARK(BM_ApplySettingsMegabyteOfEmptyLines)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
