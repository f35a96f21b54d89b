#include "appearance/Appearance.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "appearance/Ini.h"
#include "appearance/NeoCaption.h"
#include "platform/Desk.h"
#include "platform/Files.h"
#include "platform/Screen.h"
#include "table/GameState.h"

namespace pool {

namespace {

struct WaitingMessage {
    std::string text;
    std::string title;
};

bool holdMessages = false;
std::vector<WaitingMessage> waitingMessages;

// Runs one step of a set-up; a failure ends the step, is remembered, and the
// set-up goes on.
template <typename Step> void RunStep(AppearanceFailure& last, Step&& step) {
    try {
        step();
    } catch (const SkinFileError& error) {
        last = error.Failure();
    } catch (...) {
        last = AppearanceFailure::Other;
    }
}

// Steps 3 to 6 of the set-up, shared with the appearance dialog, on the
// settings file read once. A refused file gives every default and the INI
// message.
void ApplySettingsSteps(SettingsFile& settings, NcWindow& window, cNeoCaption& painter,
                        AppearanceFailure& last) {
    if (settings.State() == SettingsFile::Refused)
        last = AppearanceFailure::BadSettingsFile;
    RunStep(last, [&] {
        auto colour = [&](const char* key, int32_t fallback) {
            return static_cast<ColorRef>(settings.ReadNumber(kIniSection, key, fallback));
        };
        painter.ActiveCaptionColor = colour(kKeyActiveCaptionColor, kDefaultCaptionTextColor);
        painter.InActiveCaptionColor = colour(kKeyInActiveCaptionColor, kDefaultCaptionTextColor);
        painter.ActiveMenuColor = colour(kKeyActiveMenuColor, kDefaultMenuTextColor);
        painter.ActiveMenuColorOver = colour(kKeyActiveMenuColorOver, kDefaultMenuTextColor);
        painter.InActiveMenuColor = colour(kKeyInActiveMenuColor, kDefaultMenuTextColor);
        painter.MenuBackgroundColor = colour(kKeyMenuBackgroundColor, kDefaultGreyColor);
    });
    RunStep(last, [&] {
        painter.CaptionFont.name = settings.ReadText(kIniSection, kKeyCaptionFont, kDefaultFontName);
        painter.CaptionFont.size = settings.ReadNumber(kIniSection, kKeyCaptionFontSize, kDefaultFontSize);
        painter.MenuFont.name = settings.ReadText(kIniSection, kKeyMenuFont, kDefaultFontName);
        painter.MenuFont.size = settings.ReadNumber(kIniSection, kKeyMenuFontSize, kDefaultFontSize);
    });
    RunStep(last, [&] {
        desk.windowBackground =
            static_cast<ColorRef>(settings.ReadNumber(kIniSection, kKeyWindowBackground, kDefaultGreyColor));
    });
    RunStep(last, [&] {
        const std::string skin = settings.ReadText(kIniSection, kKeySkinFile, kBuiltInSkin);
        if (skin != kBuiltInSkin)
            LoadSkin(skin, window, painter);
        else
            AttachBuiltIn(window, painter);
    });
}

} // namespace

void WriteDefaultSettings(SettingsFile& settings) {
    settings.WriteNumber(kIniSection, kKeyActiveCaptionColor, kDefaultCaptionTextColor);
    settings.WriteNumber(kIniSection, kKeyInActiveCaptionColor, kDefaultCaptionTextColor);
    settings.WriteNumber(kIniSection, kKeyActiveMenuColor, kDefaultMenuTextColor);
    settings.WriteNumber(kIniSection, kKeyActiveMenuColorOver, kDefaultMenuTextColor);
    settings.WriteNumber(kIniSection, kKeyInActiveMenuColor, kDefaultMenuTextColor);
    settings.WriteNumber(kIniSection, kKeyMenuBackgroundColor, kDefaultGreyColor);
    settings.WriteText(kIniSection, kKeyCaptionFont, kDefaultFontName);
    settings.WriteNumber(kIniSection, kKeyCaptionFontSize, kDefaultFontSize);
    settings.WriteText(kIniSection, kKeyMenuFont, kDefaultFontName);
    settings.WriteNumber(kIniSection, kKeyMenuFontSize, kDefaultFontSize);
    settings.WriteNumber(kIniSection, kKeyWindowBackground, kDefaultGreyColor);
    settings.WriteText(kIniSection, kKeySkinFile, kBuiltInSkin);
}

void WriteDefaultSettings() {
    SettingsFile settings(game.IniPath);
    WriteDefaultSettings(settings);
}

void SetUpAppearance(NcWindow& window, cNeoCaption& painter) {
    holdMessages = true;
    AppearanceFailure last = AppearanceFailure::None;
    RunStep(last, [] { game.IniPath = DefaultIniPath().string(); });
    // Read once for the whole set-up: the first start's defaults and every key.
    std::optional<SettingsFile> settings;
    RunStep(last, [&] { settings.emplace(game.IniPath); });
    if (settings) {
        RunStep(last, [&] {
            if (settings->State() == SettingsFile::Missing)
                WriteDefaultSettings(*settings);
        });
        ApplySettingsSteps(*settings, window, painter, last);
    }
    ReportAppearanceFailure(last);
    holdMessages = false;
}

AppearanceFailure ApplySettings(NcWindow& window, cNeoCaption& painter) {
    AppearanceFailure last = AppearanceFailure::None;
    std::optional<SettingsFile> settings;
    RunStep(last, [&] { settings.emplace(game.IniPath); });
    if (settings)
        ApplySettingsSteps(*settings, window, painter, last);
    return last;
}

void ReportAppearanceFailure(AppearanceFailure failure) {
    switch (failure) {
    case AppearanceFailure::NotANumber:
    case AppearanceFailure::BadSettingsFile:
        ShowAppearanceMessage(kIniErrorMessage, kIniErrorTitle);
        break;
    case AppearanceFailure::PastEnd:
    case AppearanceFailure::BadSkinFile:
        ShowAppearanceMessage(kSkinErrorMessage, kSkinErrorTitle);
        break;
    case AppearanceFailure::None:
    case AppearanceFailure::Other:
        break;
    }
}

void ShowAppearanceMessage(const std::string& text, const std::string& title) {
    if (holdMessages) {
        waitingMessages.push_back({text, title});
        return;
    }
    TheScreen().MessageBox(text, title, MessageIcon::Exclamation, MessageButtons::Ok);
}

void ShowWaitingAppearanceMessages() {
    std::vector<WaitingMessage> messages;
    messages.swap(waitingMessages);
    for (const WaitingMessage& m : messages)
        TheScreen().MessageBox(m.text, m.title, MessageIcon::Exclamation, MessageButtons::Ok);
}

} // namespace pool

namespace pool {

const std::array<const char*, kSwatchCount> kSwatchKeys = {
    kKeyActiveCaptionColor,  kKeyInActiveCaptionColor, kKeyActiveMenuColor,  kKeyInActiveMenuColor,
    kKeyActiveMenuColorOver, kKeyMenuBackgroundColor,  kKeyWindowBackground,
};

namespace {

constexpr std::array<int32_t, kSwatchCount> kSwatchDefaults = {
    kDefaultCaptionTextColor, kDefaultCaptionTextColor, kDefaultMenuTextColor, kDefaultMenuTextColor,
    kDefaultMenuTextColor,    kDefaultGreyColor,        kDefaultGreyColor,
};

std::string TrimBlanks(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

AppearanceChoice ReadAppearanceChoice() {
    SettingsFile settings(game.IniPath);
    AppearanceChoice choice;
    for (int k = 0; k < kSwatchCount; ++k)
        choice.colors[k] =
            static_cast<ColorRef>(settings.ReadNumber(kIniSection, kSwatchKeys[k], kSwatchDefaults[k]));
    choice.captionFont = settings.ReadText(kIniSection, kKeyCaptionFont, kDefaultFontName);
    choice.captionFontSize = settings.ReadNumber(kIniSection, kKeyCaptionFontSize, kDefaultFontSize);
    choice.menuFont = settings.ReadText(kIniSection, kKeyMenuFont, kDefaultFontName);
    choice.menuFontSize = settings.ReadNumber(kIniSection, kKeyMenuFontSize, kDefaultFontSize);
    choice.skin = settings.ReadText(kIniSection, kKeySkinFile, kBuiltInSkin);
    return choice;
}

AppearanceChoice DefaultAppearanceChoice() {
    AppearanceChoice choice;
    for (int k = 0; k < kSwatchCount; ++k)
        choice.colors[k] = static_cast<ColorRef>(kSwatchDefaults[k]);
    choice.captionFont = choice.menuFont = kDefaultFontName;
    choice.captionFontSize = choice.menuFontSize = kDefaultFontSize;
    choice.skin = kBuiltInSkin;
    return choice;
}

void WriteAppearanceChoice(const AppearanceChoice& c) {
    SettingsFile settings(game.IniPath);
    auto colour = [](ColorRef value) { return static_cast<int32_t>(value); };
    settings.WriteNumber(kIniSection, kKeyActiveCaptionColor, colour(c.colors[0]));
    settings.WriteNumber(kIniSection, kKeyInActiveCaptionColor, colour(c.colors[1]));
    settings.WriteNumber(kIniSection, kKeyActiveMenuColor, colour(c.colors[2]));
    settings.WriteNumber(kIniSection, kKeyActiveMenuColorOver, colour(c.colors[4]));
    settings.WriteNumber(kIniSection, kKeyInActiveMenuColor, colour(c.colors[3]));
    settings.WriteNumber(kIniSection, kKeyMenuBackgroundColor, colour(c.colors[5]));
    settings.WriteText(kIniSection, kKeyCaptionFont, c.captionFont);
    settings.WriteNumber(kIniSection, kKeyCaptionFontSize, c.captionFontSize);
    settings.WriteText(kIniSection, kKeyMenuFont, c.menuFont);
    settings.WriteNumber(kIniSection, kKeyMenuFontSize, c.menuFontSize);
    settings.WriteNumber(kIniSection, kKeyWindowBackground, colour(c.colors[6]));
    settings.WriteText(kIniSection, kKeySkinFile, TrimBlanks(c.skin));
}

int TypedFontSize(const std::string& text, int previous) {
    const std::string number = TrimBlanks(text);
    const size_t point = number.find('.');
    const std::string whole = number.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : number.substr(point + 1);
    auto digitsOnly = [](const std::string& s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (whole.size() + fraction.size() == 0 || !digitsOnly(whole) || !digitsOnly(fraction) ||
        whole.size() > 6)
        return previous;
    // To the nearest whole number, a half to the even one; without the
    // locale's idea of a decimal point.
    const long long units = whole.empty() ? 0 : std::stoll(whole);
    const bool restAboveZero = fraction.size() > 1 && fraction.find_first_not_of('0', 1) != std::string::npos;
    const int firstDigit = fraction.empty() ? 0 : fraction[0] - '0';
    const bool up = firstDigit > 5 || (firstDigit == 5 && (restAboveZero || units % 2 == 1));
    const long long rounded = units + (up ? 1 : 0);
    if (rounded < 1 || rounded > kLargestFontSize)
        return previous;
    return static_cast<int>(rounded);
}

std::string SkinSettingOf(const std::string& entry) {
    const std::string name = TrimBlanks(entry);
    if (name == kBuiltInSkin)
        return kBuiltInSkin;
    return (SkinFolder() / name).string();
}

std::string SkinNameOf(const std::string& setting) {
    if (setting == kBuiltInSkin)
        return kBuiltInSkin;
    const std::string folder = (SkinFolder() / "").string();
    if (setting.size() > folder.size() && setting.compare(0, folder.size(), folder) == 0)
        return setting.substr(folder.size());
    const std::string name = std::filesystem::path(setting).filename().string();
    return name.empty() ? setting : name;
}

std::vector<std::string> ListSkinFiles() {
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(SkinFolder(), error), end; !error && it != end;
         it.increment(error)) {
        std::string extension = it->path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        std::error_code kindError;
        if (extension == ".skn" && !it->is_directory(kindError))
            names.push_back(it->path().filename().string());
    }
    return names;
}

} // namespace pool
