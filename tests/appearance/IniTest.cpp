#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "appearance/Ini.h"
#include "platform/Files.h"
#include "table/GameState.h"
#include "tests/support/ScratchFolder.h"

namespace pool {
namespace {

std::string Gbk(const std::string& utf8) {
    return Utf8ToGbk(utf8).value();
}

class IniFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game = GameState{};
        folder = test::FreshScratchFolder("ini-test");
        game.IniPath = (folder / "Velurio.ini").string();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    void WriteBytes(const std::string& bytes) { std::ofstream(game.IniPath, std::ios::binary) << bytes; }
    std::string Bytes() const { return test::FileBytes(game.IniPath); }

    std::filesystem::path folder;
};

TEST_F(IniFileTest, WritingCreatesTheFileThenAddsKeysAtTheEndOfTheSection) {
    WriteIniNumber(kIniSection, kKeyActiveCaptionColor, 16777215);
    WriteIniText(kIniSection, kKeyCaptionFont, "宋体");
    WriteIniNumber(kIniSection, "负数", -3);
    EXPECT_EQ(Bytes(), Gbk("[蓝鲸碧波窗口]\r\n激活窗体标题颜色= 16777215\r\n标题字体=宋体\r\n负数=-3\r\n"));
}

TEST_F(IniFileTest, ReplacingAValueKeepsEveryOtherLineByteForByte) {
    // LF and CR LF endings, a comment, another section after ours, a last line without an end.
    const std::string before =
        Gbk("; 外观\n[其他]\r\n标题字体=黑体\r\n\r\n[蓝鲸碧波窗口]\n  标题字体 =  楷体  \n"
            "菜单字号= 12\r\n\r\n[尾部]\r\nx=1");
    WriteBytes(before);
    WriteIniText(kIniSection, kKeyCaptionFont, "仿宋");
    EXPECT_EQ(Bytes(), Gbk("; 外观\n[其他]\r\n标题字体=黑体\r\n\r\n[蓝鲸碧波窗口]\n  标题字体 =仿宋\n"
                           "菜单字号= 12\r\n\r\n[尾部]\r\nx=1"));
    // A new key goes after the section's last line, before the blank line.
    WriteIniNumber(kIniSection, kKeyWindowBackground, 255);
    EXPECT_EQ(Bytes(), Gbk("; 外观\n[其他]\r\n标题字体=黑体\r\n\r\n[蓝鲸碧波窗口]\n  标题字体 =仿宋\n"
                           "菜单字号= 12\r\n窗体背景= 255\r\n\r\n[尾部]\r\nx=1"));
    // A key of a section that is not there: a new section at the end.
    WriteIniText("新节", "y", "2");
    EXPECT_EQ(Bytes(), Gbk("; 外观\n[其他]\r\n标题字体=黑体\r\n\r\n[蓝鲸碧波窗口]\n  标题字体 =仿宋\n"
                           "菜单字号= 12\r\n窗体背景= 255\r\n\r\n[尾部]\r\nx=1\r\n\r\n[新节]\r\ny=2\r\n"));
}

TEST_F(IniFileTest, ReadsValuesWithoutTheirBlanksAndNamesWithoutRegardToCase) {
    WriteBytes(Gbk("[Window]\r\n  Font  =\t Arial Black \r\nQuoted=\"  spaced  \"\r\n[蓝鲸碧波窗口]\r\n"
                   "窗体皮肤文件=   /opt/pool/Skin/蓝天.Skn\r\n"));
    EXPECT_EQ(GetProfileText(game.IniPath, "WINDOW", "font"), "Arial Black");
    EXPECT_EQ(GetProfileText(game.IniPath, "window", "quoted"), "  spaced  ");
    EXPECT_EQ(ReadIniText(kIniSection, kKeySkinFile, kBuiltInSkin), "/opt/pool/Skin/蓝天.Skn");
    EXPECT_EQ(GetProfileText(game.IniPath, "Window", "Missing"), "");
}

TEST_F(IniFileTest, NamesCompareOnDecodedTextNotOnGbkBytes) {
    // 丄 and 乤 are 81 41 and 81 61 in GBK: the same bytes but for the case of
    // an ASCII letter. 乚 is 81 5D: its trail byte is "]".
    WriteIniText("乚节", "丄", "one");
    WriteIniText("乚节", "乤", "two");
    WriteIniText("乚节", "乚]", "three");
    EXPECT_EQ(Bytes(), Gbk("[乚节]\r\n丄=one\r\n乤=two\r\n乚]=three\r\n"));
    EXPECT_EQ(GetProfileText(game.IniPath, "乚节", "丄"), "one");
    EXPECT_EQ(GetProfileText(game.IniPath, "乚节", "乤"), "two");
    EXPECT_EQ(GetProfileText(game.IniPath, "乚节", "乚]"), "three");
    EXPECT_EQ(GetProfileText(game.IniPath, "乚", "丄"), "");
}

TEST_F(IniFileTest, LongValuesComeBackCutTo143Bytes) {
    const std::string ascii(200, 'k');
    const std::string chinese = std::string("x") + [] {
        std::string s;
        for (int i = 0; i < 100; ++i)
            s += "球";
        return s;
    }();
    WriteIniText(kIniSection, "ascii", ascii);
    WriteIniText(kIniSection, "chinese", chinese);
    EXPECT_EQ(ReadIniText(kIniSection, "ascii", "-"), std::string(143, 'k'));
    // "x" and 71 two-byte characters fill 143 bytes exactly.
    const std::string cut = ReadIniText(kIniSection, "chinese", "-");
    EXPECT_EQ(Gbk(cut).size(), 143u);
    EXPECT_EQ(cut, chinese.substr(0, 1 + 71 * 3));
    // Starting on a two-byte character, the 72nd no longer fits whole.
    WriteIniText(kIniSection, "even", chinese.substr(1));
    EXPECT_EQ(Gbk(ReadIniText(kIniSection, "even", "-")).size(), 142u);
    // The file keeps the whole value.
    EXPECT_NE(Bytes().find(ascii), std::string::npos);
    // One GBK byte can be three UTF-8 bytes: 0x80 is the euro sign.
    WriteBytes(Gbk("[蓝鲸碧波窗口]\r\n标题字体=") + std::string(200, '\x80') + "\r\n");
    std::string euros;
    for (int i = 0; i < 143; ++i)
        euros += "€";
    EXPECT_EQ(ReadIniText(kIniSection, kKeyCaptionFont, "-"), euros);
}

TEST_F(IniFileTest, AValueEndsAtItsFirstNulByte) {
    const std::string nul(1, '\0');
    WriteBytes(Gbk("[蓝鲸碧波窗口]\r\n标题字体=黑体") + nul + "/../x\r\n" + Gbk("菜单字体=") + nul + "x\r\n" +
               Gbk("窗体皮肤文件= \"/a") + nul + "b\" \r\n");
    EXPECT_EQ(ReadIniText(kIniSection, kKeyCaptionFont, kDefaultFontName), "黑体");
    EXPECT_EQ(GetProfileText(game.IniPath, kIniSection, kKeySkinFile), "/a");
    // Nothing before the NUL is an empty value: the default is written back.
    EXPECT_EQ(ReadIniText(kIniSection, kKeyMenuFont, kDefaultFontName), "宋体");
    EXPECT_EQ(Bytes(), Gbk("[蓝鲸碧波窗口]\r\n标题字体=黑体") + nul + "/../x\r\n" + Gbk("菜单字体=宋体\r\n") +
                           Gbk("窗体皮肤文件= \"/a") + nul + "b\" \r\n");
}

TEST_F(IniFileTest, AFileOverTheLimitOrNotRegularReadsAsMissingAndIsNeverWritten) {
    const std::string settings = Gbk("[蓝鲸碧波窗口]\r\n标题字体=黑体\r\n标题字号= 12\r\n");
    // Exactly at the limit it reads as always.
    const std::string atLimit = settings + std::string(kIniFileMaxBytes - settings.size(), '\n');
    WriteBytes(atLimit);
    EXPECT_EQ(ReadIniText(kIniSection, kKeyCaptionFont, kDefaultFontName), "黑体");
    EXPECT_EQ(ReadIniNumber(kIniSection, kKeyCaptionFontSize, 9), 12);
    EXPECT_EQ(SettingsFile(game.IniPath).State(), SettingsFile::Loaded);
    // One byte more, or the megabyte of empty lines that once took seconds.
    for (const std::string& file : {atLimit + "\n", settings + std::string(1 << 20, '\n')}) {
        WriteBytes(file);
        EXPECT_EQ(SettingsFile(game.IniPath).State(), SettingsFile::Refused);
        EXPECT_EQ(ReadIniText(kIniSection, kKeyCaptionFont, kDefaultFontName), "宋体");
        EXPECT_EQ(ReadIniNumber(kIniSection, kKeyCaptionFontSize, 9), 9);
        WriteIniText(kIniSection, kKeyMenuFont, "楷体");
        WriteIniNumber(kIniSection, kKeyMenuFontSize, 14);
        EXPECT_FALSE(WriteProfileText(game.IniPath, kIniSection, kKeyMenuFont, "楷体"));
        EXPECT_EQ(Bytes(), file);
    }
    // Not a regular file: a folder, a device that never ends, a FIFO nobody writes to.
    std::filesystem::remove(game.IniPath);
    std::filesystem::create_directory(game.IniPath);
    EXPECT_EQ(SettingsFile(game.IniPath).State(), SettingsFile::Refused);
    std::filesystem::remove(game.IniPath);
    std::filesystem::create_symlink("/dev/zero", game.IniPath);
    EXPECT_EQ(SettingsFile(game.IniPath).State(), SettingsFile::Refused);
    EXPECT_EQ(ReadIniText(kIniSection, kKeyCaptionFont, kDefaultFontName), "宋体");
    std::filesystem::remove(game.IniPath);
    ASSERT_EQ(mkfifo(game.IniPath.c_str(), 0600), 0);
    EXPECT_EQ(SettingsFile(game.IniPath).State(), SettingsFile::Refused);
    WriteIniText(kIniSection, kKeyMenuFont, "楷体");
    EXPECT_EQ(std::filesystem::status(game.IniPath).type(), std::filesystem::file_type::fifo);
    // No file at all is a file still to be made.
    std::filesystem::remove(game.IniPath);
    EXPECT_EQ(SettingsFile(game.IniPath).State(), SettingsFile::Missing);
}

TEST_F(IniFileTest, OneSettingsFileServesManyReadsAndWritesEachOneThrough) {
    WriteBytes(Gbk("[蓝鲸碧波窗口]\r\n标题字体=\r\n菜单字号= 12\r\n"));
    SettingsFile settings(game.IniPath);
    EXPECT_EQ(settings.ReadText(kIniSection, kKeyCaptionFont, kDefaultFontName), "宋体");
    EXPECT_EQ(Bytes(), Gbk("[蓝鲸碧波窗口]\r\n标题字体=宋体\r\n菜单字号= 12\r\n"));
    EXPECT_EQ(settings.ReadNumber(kIniSection, kKeyMenuFontSize, 9), 12);
    settings.WriteNumber(kIniSection, kKeyMenuFontSize, 16);
    EXPECT_EQ(settings.ReadNumber(kIniSection, kKeyMenuFontSize, 9), 16);
    EXPECT_EQ(Bytes(), Gbk("[蓝鲸碧波窗口]\r\n标题字体=宋体\r\n菜单字号= 16\r\n"));
    // A missing file is made by the first write.
    std::filesystem::remove(game.IniPath);
    SettingsFile fresh(game.IniPath);
    EXPECT_EQ(fresh.ReadNumber(kIniSection, kKeyMenuFontSize, 9), 9);
    EXPECT_FALSE(std::filesystem::exists(game.IniPath));
    fresh.WriteText(kIniSection, kKeySkinFile, kBuiltInSkin);
    EXPECT_EQ(Bytes(), Gbk("[蓝鲸碧波窗口]\r\n窗体皮肤文件=默认\r\n"));
    EXPECT_EQ(fresh.State(), SettingsFile::Loaded);
}

TEST_F(IniFileTest, ReadIniTextWritesAMissingOrEmptyDefaultBack) {
    WriteBytes(Gbk("[蓝鲸碧波窗口]\r\n标题字体=\r\n菜单字号= 9\r\n"));
    EXPECT_EQ(ReadIniText(kIniSection, kKeyCaptionFont, kDefaultFontName), "宋体");
    EXPECT_EQ(ReadIniText(kIniSection, kKeyMenuFont, kDefaultFontName), "宋体");
    EXPECT_EQ(Bytes(), Gbk("[蓝鲸碧波窗口]\r\n标题字体=宋体\r\n菜单字号= 9\r\n菜单字体=宋体\r\n"));
}

TEST_F(IniFileTest, NumbersReadTheDigitsAtTheStartAndNeverWrite) {
    WriteBytes(
        Gbk("[蓝鲸碧波窗口]\r\na= 9\r\nb=9\r\nc=abc\r\nd=12pt\r\ne=-3\r\nf=\r\ng= +7\r\nh=99999999999\r\n"
            "i=  \"42\"\r\n"));
    const std::string before = Bytes();
    const std::pair<const char*, int32_t> cases[] = {{"a", 9},          {"b", 9},       {"c", 0}, {"d", 12},
                                                     {"e", -3},         {"f", 77},      {"g", 7}, {"i", 42},
                                                     {"h", 2147483647}, {"missing", 77}};
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(ReadIniNumber(kIniSection, key, 77), expected) << key;
    EXPECT_EQ(Bytes(), before);
    // No file at all: the default, and still no file.
    std::filesystem::remove(game.IniPath);
    EXPECT_EQ(ReadIniNumber(kIniSection, kKeyCaptionFontSize, 9), 9);
    EXPECT_FALSE(std::filesystem::exists(game.IniPath));
}

TEST(IniNumberTextTest, LeadingSpaceOrMinus) {
    EXPECT_EQ(IniNumberText(9), " 9");
    EXPECT_EQ(IniNumberText(0), " 0");
    EXPECT_EQ(IniNumberText(-12), "-12");
}

TEST(IniDocumentTest, ParsingAndWritingBackKeepsAnyBytes) {
    const std::string samples[] = {"", "\r\n", "[a\r\nb=c", std::string("\x81\x5D=\xFF\r[x]\n\0=1", 13),
                                   "no end"};
    for (const std::string& bytes : samples)
        EXPECT_EQ(IniDocument::Parse(bytes).Bytes(), bytes);
}

TEST(IniDocumentTest, TextsThatGbkCannotHoldAreNotWritten) {
    IniDocument document = IniDocument::Parse(Gbk("[蓝鲸碧波窗口]\r\n标题字体=宋体\r\n"));
    const std::string before = document.Bytes();
    EXPECT_FALSE(document.Set(kIniSection, kKeyCaptionFont, "😀"));
    EXPECT_EQ(document.Bytes(), before);
    // Line breaks inside a value would make new lines; they are left out.
    EXPECT_TRUE(document.Set(kIniSection, kKeyCaptionFont, "黑\r\n体"));
    EXPECT_EQ(document.Find(kIniSection, kKeyCaptionFont), "黑体");
}

} // namespace
} // namespace pool
