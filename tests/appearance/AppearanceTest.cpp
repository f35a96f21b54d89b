#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "appearance/Appearance.h"
#include "appearance/Ini.h"
#include "appearance/NcWindow.h"
#include "appearance/NeoCaption.h"
#include "assets/DeskPictures.h"
#include "platform/Desk.h"
#include "platform/Files.h"
#include "table/GameState.h"
#include "tests/appearance/StandInWindow.h"
#include "tests/support/RecordingScreen.h"

namespace pool {
namespace {

std::string Gbk(const std::string& utf8) {
    return Utf8ToGbk(utf8).value();
}

const std::string kFirstRunFile = Gbk("[蓝鲸碧波窗口]\r\n"
                                      "激活窗体标题颜色= 16777215\r\n"
                                      "非激活窗体标题颜色= 16777215\r\n"
                                      "活动菜单颜色= 16384\r\n"
                                      "当前菜单颜色= 16384\r\n"
                                      "非活动菜单颜色= 16384\r\n"
                                      "菜单背景颜色= 12632256\r\n"
                                      "标题字体=宋体\r\n"
                                      "标题字号= 9\r\n"
                                      "菜单字体=宋体\r\n"
                                      "菜单字号= 9\r\n"
                                      "窗体背景= 12632256\r\n"
                                      "窗体皮肤文件=默认\r\n");

uint32_t AsPixel(ColorRef c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

class AppearanceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game = GameState{};
        desk = Desk{};
        LoadDeskPictures(desk);
        folder = std::filesystem::temp_directory_path() /
                 ("appearance-test-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "Skin");
        previousFolder = ProgramFolder();
        SetProgramFolder(folder);
    }
    void TearDown() override {
        painter.Detach();
        std::filesystem::remove_all(folder);
        SetProgramFolder(previousFolder);
    }

    std::filesystem::path Ini() const { return folder / "Velurio.ini"; }
    std::string IniBytes() const {
        std::ifstream in(Ini(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void WriteIni(const std::string& utf8) { std::ofstream(Ini(), std::ios::binary) << Gbk(utf8); }
    // A skin in the skin folder: a caption of w x h in one colour, a full border in another.
    std::string MakeSkin(const std::string& name, const std::string& text) {
        const std::filesystem::path path = folder / "Skin" / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    static std::string SkinText(int w, int h, ColorRef caption, ColorRef border) {
        std::ostringstream out;
        out << w - 1 << "\r\n" << h - 1 << "\r\n";
        for (int i = 0; i < w * h; ++i)
            out << caption << ((i + 1) % w ? "," : "\r\n");
        out << "69\r\n9\r\n";
        for (int i = 0; i < 700; ++i)
            out << border << ((i + 1) % 70 ? "," : "\r\n");
        return out.str();
    }
    void UseSkin(const std::string& path) { WriteIni("[蓝鲸碧波窗口]\r\n窗体皮肤文件=" + path + "\r\n"); }
    bool Attached() const { return painter.hwnd() == window.hwnd(); }

    std::filesystem::path folder;
    std::filesystem::path previousFolder;
    test::RecordingScreen screen;
    test::StandInWindow window{WS_SYSMENU | WS_MINIMIZEBOX, {100, 100, 892, 626}, false, 7};
    cNeoCaption painter;
};

TEST_F(AppearanceTest, FirstStartWritesTheTwelveDefaultsAndAppliesThem) {
    SetUpAppearance(window, painter);
    EXPECT_EQ(game.IniPath, Ini().string());
    EXPECT_EQ(IniBytes(), kFirstRunFile);
    EXPECT_EQ(painter.ActiveCaptionColor, 16777215u);
    EXPECT_EQ(painter.InActiveCaptionColor, 16777215u);
    EXPECT_EQ(painter.ActiveMenuColor, 16384u);
    EXPECT_EQ(painter.ActiveMenuColorOver, 16384u);
    EXPECT_EQ(painter.InActiveMenuColor, 16384u);
    EXPECT_EQ(painter.MenuBackgroundColor, 12632256u);
    EXPECT_EQ(painter.CaptionFont.name, "宋体");
    EXPECT_EQ(painter.CaptionFont.size, 9);
    EXPECT_EQ(painter.MenuFont.name, "宋体");
    EXPECT_EQ(painter.MenuFont.size, 9);
    EXPECT_EQ(desk.windowBackground, 12632256u);
    EXPECT_TRUE(Attached());
    ShowWaitingAppearanceMessages();
    EXPECT_TRUE(screen.messages.empty());
    // A second start leaves the file as it is.
    cNeoCaption second;
    SetUpAppearance(window, second);
    EXPECT_EQ(IniBytes(), kFirstRunFile);
    second.Detach();
}

TEST_F(AppearanceTest, AnExistingFileIsReadAndOnlyEmptyTextsAreWrittenBack) {
    WriteIni(
        "[蓝鲸碧波窗口]\r\n激活窗体标题颜色=255\r\n非激活窗体标题颜色= "
        "65280\r\n活动菜单颜色=1\r\n当前菜单颜色=2\r\n"
        "非活动菜单颜色=3\r\n菜单背景颜色=4\r\n标题字体=\r\n菜单字体=黑体\r\n菜单字号= 12\r\n窗体背景=5\r\n"
        "窗体皮肤文件=默认\r\n");
    SetUpAppearance(window, painter);
    EXPECT_EQ(painter.ActiveCaptionColor, 255u);
    EXPECT_EQ(painter.InActiveCaptionColor, 65280u);
    EXPECT_EQ(painter.ActiveMenuColor, 1u);
    EXPECT_EQ(painter.ActiveMenuColorOver, 2u);
    EXPECT_EQ(painter.InActiveMenuColor, 3u);
    EXPECT_EQ(painter.MenuBackgroundColor, 4u);
    EXPECT_EQ(painter.CaptionFont.name, "宋体");
    EXPECT_EQ(painter.CaptionFont.size, 9); // no "标题字号": the default, not added
    EXPECT_EQ(painter.MenuFont.name, "黑体");
    EXPECT_EQ(painter.MenuFont.size, 12);
    EXPECT_EQ(desk.windowBackground, 5u);
    EXPECT_EQ(IniBytes(),
              Gbk("[蓝鲸碧波窗口]\r\n激活窗体标题颜色=255\r\n非激活窗体标题颜色= 65280\r\n活动菜单颜色=1\r\n"
                  "当前菜单颜色=2\r\n非活动菜单颜色=3\r\n菜单背景颜色=4\r\n标题字体=宋体\r\n菜单字体=黑体\r\n"
                  "菜单字号= 12\r\n窗体背景=5\r\n窗体皮肤文件=默认\r\n"));
}

TEST_F(AppearanceTest, ASkinFileFillsTheUserStoresAndAttachesThePainter) {
    UseSkin(MakeSkin("蓝天.Skn", SkinText(100, 20, 0xFF8000, 0x0000FF)));
    SetUpAppearance(window, painter);
    EXPECT_TRUE(Attached());
    EXPECT_EQ(desk.pictures.UserPicCaption.Pixel(0, 0), AsPixel(0xFF8000));
    EXPECT_EQ(desk.pictures.UserPicCaption.Pixel(99, 19), AsPixel(0xFF8000));
    EXPECT_EQ(desk.pictures.UserPicCaption.Pixel(100, 19), AsPixel(kSkinFillColor));
    EXPECT_EQ(desk.pictures.UserPicCaption.Pixel(99, 20), AsPixel(kSkinFillColor));
    EXPECT_EQ(desk.pictures.UserPicBorder.Pixel(69, 9), AsPixel(0x0000FF));
    ShowWaitingAppearanceMessages();
    EXPECT_TRUE(screen.messages.empty());
    // Nothing but the skin itself in the skin folder: no temporary pictures.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "Skin"))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"蓝天.Skn"});
}

TEST_F(AppearanceTest, AMissingSkinUsesTheBuiltInPicturesAndSaysSoOnceTheWindowIsUp) {
    UseSkin((folder / "Skin" / "不见了.Skn").string());
    const Surface userCaption = desk.pictures.UserPicCaption;
    SetUpAppearance(window, painter);
    EXPECT_TRUE(Attached());
    EXPECT_EQ(desk.pictures.UserPicCaption, userCaption);
    EXPECT_TRUE(screen.messages.empty()); // not while the window loads
    ShowWaitingAppearanceMessages();
    ASSERT_EQ(screen.messages.size(), 1u);
    EXPECT_EQ(screen.messages[0].text, kSkinMissingMessage);
    EXPECT_EQ(screen.messages[0].title, "启动默认SKIN…");
    EXPECT_EQ(screen.messages[0].icon, MessageIcon::Exclamation);
    // The setting stays, so the message comes again at the next start.
    EXPECT_NE(IniBytes().find(Gbk("不见了.Skn")), std::string::npos);
    ShowWaitingAppearanceMessages();
    EXPECT_EQ(screen.messages.size(), 1u);
}

TEST_F(AppearanceTest, AnUnreadableSkinKeepsTheStandardCaptionAndTheLastFailureDecidesTheMessage) {
    // A FIFO that holds a whole small skin and is still open for writing: a
    // reader would take the skin, and a longer one would wait for ever.
    const std::filesystem::path fifo = folder / "Skin" / "管道.Skn";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    const std::string tiny = "0\r\n0\r\n255\r\n0\r\n0\r\n65280\r\n";
    ASSERT_EQ(write(writer, tiny.data(), tiny.size()), static_cast<ssize_t>(tiny.size()));
    const std::filesystem::path zero = folder / "Skin" / "零.Skn";
    std::filesystem::create_symlink("/dev/zero", zero);
    const std::filesystem::path directory = folder / "Skin" / "目录.Skn";
    std::filesystem::create_directories(directory);

    struct Case {
        const char* what;
        std::string path;
        const char* message;
        const char* title;
    };
    const Case cases[] = {
        {"a value that is not a number", MakeSkin("坏1.Skn", "639\r\n47\r\n0,0,zero\r\n"), kIniErrorMessage,
         "Marvolt 提醒您 INI 错误"},
        {"a file that ends early", MakeSkin("坏2.Skn", "639\r\n47\r\n0,0,0\r\n"), kSkinErrorMessage,
         "Marvolt 提醒您SKIN错误"},
        {"negative sizes", MakeSkin("坏3.Skn", "-640\r\n47\r\n"), kSkinErrorMessage,
         "Marvolt 提醒您SKIN错误"},
        {"a value of NUL bytes", MakeSkin("坏4.Skn", "0\r\n0\r\n" + std::string(1 << 20, '\0')),
         kSkinErrorMessage, "Marvolt 提醒您SKIN错误"},
        {"a folder in place of the file", directory.string(), kSkinErrorMessage, "Marvolt 提醒您SKIN错误"},
        {"a device that never ends", zero.string(), kSkinErrorMessage, "Marvolt 提醒您SKIN错误"},
        {"a FIFO", fifo.string(), kSkinErrorMessage, "Marvolt 提醒您SKIN错误"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen.messages.clear();
        UseSkin(c.path);
        cNeoCaption fresh;
        SetUpAppearance(window, fresh);
        EXPECT_EQ(fresh.hwnd(), 0); // never attached
        // The steps before the skin still ran.
        EXPECT_EQ(fresh.ActiveCaptionColor, 16777215u);
        EXPECT_EQ(fresh.CaptionFont.name, "宋体");
        ShowWaitingAppearanceMessages();
        ASSERT_EQ(screen.messages.size(), 1u);
        EXPECT_EQ(screen.messages[0].text, c.message);
        EXPECT_EQ(screen.messages[0].title, c.title);
        EXPECT_EQ(screen.messages[0].icon, MessageIcon::Exclamation);
    }
    close(writer);
    // Deleting the settings file brings the built-in skin back at the next start.
    std::filesystem::remove(Ini());
    SetUpAppearance(window, painter);
    EXPECT_TRUE(Attached());
    EXPECT_EQ(IniBytes(), kFirstRunFile);
}

TEST_F(AppearanceTest, ASettingsFileOverTheLimitOrNotAFileGivesTheDefaultsTheIniMessageAndStaysAsItIs) {
    const std::string asked = Gbk("[蓝鲸碧波窗口]\r\n激活窗体标题颜色=255\r\n标题字体=黑体\r\n窗体皮肤文件=" +
                                  MakeSkin("坏.Skn", "1\r\n") + "\r\n");
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a megabyte of empty lines",
         [&] { std::ofstream(Ini(), std::ios::binary) << asked << std::string(1 << 20, '\n'); }},
        {"one byte over the limit",
         [&] {
             std::ofstream(Ini(), std::ios::binary)
                 << asked << std::string(kIniFileMaxBytes + 1 - asked.size(), ' ');
         }},
        {"a folder", [&] { std::filesystem::create_directory(Ini()); }},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(Ini().c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(Ini());
        c.make();
        const std::filesystem::file_type type = std::filesystem::status(Ini()).type();
        const std::string before = type == std::filesystem::file_type::regular ? IniBytes() : "";
        screen.messages.clear();
        cNeoCaption fresh;
        SetUpAppearance(window, fresh);
        EXPECT_EQ(fresh.ActiveCaptionColor, 16777215u);
        EXPECT_EQ(fresh.CaptionFont.name, "宋体");
        EXPECT_EQ(fresh.MenuFont.size, 9);
        EXPECT_EQ(desk.windowBackground, 12632256u);
        EXPECT_EQ(fresh.hwnd(), window.hwnd()); // the built-in pictures
        ShowWaitingAppearanceMessages();
        ASSERT_EQ(screen.messages.size(), 1u);
        EXPECT_EQ(screen.messages[0].text, kIniErrorMessage);
        EXPECT_EQ(screen.messages[0].title, kIniErrorTitle);
        // The dialog shows the defaults, and its OK writes nothing.
        EXPECT_EQ(ReadAppearanceChoice(), DefaultAppearanceChoice());
        WriteAppearanceChoice(DefaultAppearanceChoice());
        EXPECT_EQ(ApplySettings(window, fresh), AppearanceFailure::BadSettingsFile);
        EXPECT_EQ(std::filesystem::status(Ini()).type(), type);
        if (type == std::filesystem::file_type::regular) {
            EXPECT_EQ(IniBytes(), before);
        }
        fresh.Detach();
    }
}

TEST_F(AppearanceTest, ApplySettingsReportsNothingItselfAndLeavesTheMissingFileMessageImmediate) {
    SetUpAppearance(window, painter);
    UseSkin(MakeSkin("坏.Skn", "1\r\n"));
    cNeoCaption fresh;
    EXPECT_EQ(ApplySettings(window, fresh), AppearanceFailure::PastEnd);
    EXPECT_TRUE(screen.messages.empty());
    EXPECT_EQ(fresh.hwnd(), 0);
    UseSkin((folder / "Skin" / "无.Skn").string());
    EXPECT_EQ(ApplySettings(window, fresh), AppearanceFailure::None);
    ASSERT_EQ(screen.messages.size(), 1u); // the window is up: shown at once
    EXPECT_EQ(screen.messages[0].title, kSkinMissingTitle);
    fresh.Detach();
}

TEST_F(AppearanceTest, TheDialogsValuesReadAndWriteInTheirOrder) {
    SetUpAppearance(window, painter);
    const AppearanceChoice read = ReadAppearanceChoice();
    EXPECT_EQ(read, DefaultAppearanceChoice());
    // Written back unchanged, the file keeps its bytes.
    WriteAppearanceChoice(read);
    EXPECT_EQ(IniBytes(), kFirstRunFile);

    // On an empty file the keys come in the dialog's order, swatch 4 before swatch 3.
    std::filesystem::remove(Ini());
    AppearanceChoice choice = read;
    for (int k = 0; k < kSwatchCount; ++k)
        choice.colors[k] = static_cast<ColorRef>(k + 1);
    choice.captionFont = "黑体";
    choice.captionFontSize = 12;
    choice.skin = "  " + (folder / "Skin" / "a.Skn").string() + " ";
    WriteAppearanceChoice(choice);
    EXPECT_EQ(
        IniBytes(),
        Gbk("[蓝鲸碧波窗口]\r\n激活窗体标题颜色= 1\r\n非激活窗体标题颜色= 2\r\n活动菜单颜色= 3\r\n"
            "当前菜单颜色= 5\r\n非活动菜单颜色= 4\r\n菜单背景颜色= 6\r\n标题字体=黑体\r\n标题字号= 12\r\n"
            "菜单字体=宋体\r\n菜单字号= 9\r\n窗体背景= 7\r\n窗体皮肤文件=" +
            (folder / "Skin" / "a.Skn").string() + "\r\n"));
    choice.skin = (folder / "Skin" / "a.Skn").string();
    EXPECT_EQ(ReadAppearanceChoice(), choice);
}

TEST(TypedFontSizeTest, OnlyAPositiveNumberOfPointsReplacesTheSize) {
    const std::pair<const char*, int> cases[] = {
        {"12", 12},
        {" 14 ", 14},
        {"2.5", 2},
        {"3.5", 4},
        {"3.51", 4},
        {"9.4", 9},
        {"0.6", 1},
        {"72", 72},
        {"73", 7},
        {"0", 7},
        {"0.5", 7},
        {"", 7},
        {"abc", 7},
        {"12pt", 7},
        {"-3", 7},
        {"1e2", 7},
        {"1.2.3", 7},
        {".", 7},
        {"99999999999999999999", 7},
    };
    for (const auto& [text, size] : cases)
        EXPECT_EQ(TypedFontSize(text, 7), size) << text;
}

TEST_F(AppearanceTest, SkinListEntriesAndNames) {
    for (const char* name : {"蓝天.Skn", "UPPER.SKN", "notes.txt", "Skn"})
        MakeSkin(name, "");
    std::filesystem::create_directories(folder / "Skin" / "folder.Skn");
    std::vector<std::string> listed = ListSkinFiles();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"UPPER.SKN", "蓝天.Skn"}));

    const std::string inFolder = (folder / "Skin" / "蓝天.Skn").string();
    EXPECT_EQ(SkinSettingOf(" 蓝天.Skn  "), inFolder);
    EXPECT_EQ(SkinSettingOf("默认"), "默认");
    EXPECT_EQ(SkinNameOf(inFolder), "蓝天.Skn");
    EXPECT_EQ(SkinNameOf("默认"), "默认");
    EXPECT_EQ(SkinNameOf("/elsewhere/森林.Skn"), "森林.Skn");
}

} // namespace
} // namespace pool
