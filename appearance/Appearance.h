#pragma once
// The look of the table window at start-up and after the appearance dialog:
// the settings file's colours and fonts handed to the caption painter, the
// window's background colour, and the skin.

#include <array>
#include <string>
#include <vector>

#include "appearance/Ini.h"
#include "appearance/Skin.h"

namespace pool {

class NcWindow;
class cNeoCaption;

inline constexpr const char* kSkinMissingMessage =
    "对不起，您配置的外观SKIN文件不在当前目录下，系统将用默认设置，请您检查Velurio.ini文件。";
inline constexpr const char* kSkinMissingTitle = "启动默认SKIN…";
inline constexpr const char* kIniErrorMessage =
    "读取注册文件 Velurio.ini "
    "发生错误，可能是该文件损坏，请您将此文件删除然后重新启动程序。"
    "本程序将自动恢复新的INI信息，谢谢您。";
inline constexpr const char* kIniErrorTitle = "Marvolt 提醒您 INI 错误";
inline constexpr const char* kSkinErrorMessage = "读取 SKIN 文件时出错，请将此外观文件删除，或联系程序员。";
inline constexpr const char* kSkinErrorTitle = "Marvolt 提醒您SKIN错误";

// Run once by the table window while it loads: sets game.IniPath, creates the
// settings file with its twelve defaults when there is none, hands the
// colours, fonts and background to the painter and the window, and loads the
// skin (which attaches the painter). The settings file is read once for all
// of it; a refused one (see SettingsFile) gives the defaults and the INI
// message and is left as it is. Every step that fails is skipped; the last
// failure decides the message. The window is not on screen yet, so the
// messages wait for ShowWaitingAppearanceMessages().
void SetUpAppearance(NcWindow& window, cNeoCaption& painter);

// The appearance dialog's set-up of a new painter from the settings file: the
// same colours, fonts, background and skin as at start-up, without creating
// the file. Returns the last failure for the caller to report.
AppearanceFailure ApplySettings(NcWindow& window, cNeoCaption& painter);

// The INI message for a value that is not a number or a settings file that
// is refused, the SKIN message for a skin file that ends early or is broken,
// nothing otherwise.
void ReportAppearanceFailure(AppearanceFailure failure);

// A message box with the exclamation icon; while the start-up set-up runs it
// waits for ShowWaitingAppearanceMessages().
void ShowAppearanceMessage(const std::string& text, const std::string& title);
// Shows the messages of the start-up set-up, in order, once the window is up.
void ShowWaitingAppearanceMessages();

// Writes the twelve keys with their defaults, in the order of a new file,
// into the settings file or into the one at game.IniPath.
void WriteDefaultSettings(SettingsFile& settings);
void WriteDefaultSettings();

// What the appearance dialog holds while it is open.
inline constexpr int kSwatchCount = 7;
// The largest font size a typed size may give, in points.
inline constexpr int kLargestFontSize = 72;

struct AppearanceChoice {
    // Swatches 0..6: caption text active and inactive, menu text, menu text
    // not active, menu text of the current item, menu background, window
    // background.
    std::array<ColorRef, kSwatchCount> colors{};
    std::string captionFont;
    int captionFontSize = 0;
    std::string menuFont;
    int menuFontSize = 0;
    std::string skin; // kBuiltInSkin or the full path of a skin file

    bool operator==(const AppearanceChoice&) const = default;
};

// The settings-file key of each swatch.
extern const std::array<const char*, kSwatchCount> kSwatchKeys;

// The dialog's values as the settings file holds them (texts that are missing
// or empty are written back with their defaults, as every text read does).
AppearanceChoice ReadAppearanceChoice();
// The defaults of a first start.
AppearanceChoice DefaultAppearanceChoice();
// Writes the twelve keys in the dialog's order: the five text colours, the
// menu background, the caption font and size, the menu font and size, the
// window background, and the skin without surrounding blanks.
void WriteAppearanceChoice(const AppearanceChoice& choice);

// A size typed into a size box: a positive number of points up to
// kLargestFontSize, a fraction rounded to the nearest whole number (a half to
// the even one). Anything else keeps `previous`.
int TypedFontSize(const std::string& text, int previous);

// The skin list's entry as a setting: kBuiltInSkin for itself, otherwise the
// skin folder's path with the entry's text (without surrounding blanks).
std::string SkinSettingOf(const std::string& entry);
// What the dialog shows for a skin setting: kBuiltInSkin, or the file name.
std::string SkinNameOf(const std::string& setting);
// The names of the skin files in the skin folder ("*.Skn", in any case), in
// the order the folder lists them.
std::vector<std::string> ListSkinFiles();

} // namespace pool
