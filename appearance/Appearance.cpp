#include "appearance/Appearance.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "appearance/Ini.h"
#include "appearance/NeoCaption.h"
#include "table/GameState.h"
#include "window/Desk.h"
#include "window/Screen.h"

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

// Steps 3 to 6 of the set-up, shared with the appearance dialog.
void ApplySettingsSteps(NcWindow& window, cNeoCaption& painter, AppearanceFailure& last) {
    RunStep(last, [&] {
        auto colour = [](const char* key, int32_t fallback) {
            return static_cast<ColorRef>(ReadIniNumber(kIniSection, key, fallback));
        };
        painter.ActiveCaptionColor = colour(kKeyActiveCaptionColor, kDefaultCaptionTextColor);
        painter.InActiveCaptionColor = colour(kKeyInActiveCaptionColor, kDefaultCaptionTextColor);
        painter.ActiveMenuColor = colour(kKeyActiveMenuColor, kDefaultMenuTextColor);
        painter.ActiveMenuColorOver = colour(kKeyActiveMenuColorOver, kDefaultMenuTextColor);
        painter.InActiveMenuColor = colour(kKeyInActiveMenuColor, kDefaultMenuTextColor);
        painter.MenuBackgroundColor = colour(kKeyMenuBackgroundColor, kDefaultGreyColor);
    });
    RunStep(last, [&] {
        painter.CaptionFont.name = ReadIniText(kIniSection, kKeyCaptionFont, kDefaultFontName);
        painter.CaptionFont.size = ReadIniNumber(kIniSection, kKeyCaptionFontSize, kDefaultFontSize);
        painter.MenuFont.name = ReadIniText(kIniSection, kKeyMenuFont, kDefaultFontName);
        painter.MenuFont.size = ReadIniNumber(kIniSection, kKeyMenuFontSize, kDefaultFontSize);
    });
    RunStep(last, [&] {
        desk.windowBackground =
            static_cast<ColorRef>(ReadIniNumber(kIniSection, kKeyWindowBackground, kDefaultGreyColor));
    });
    RunStep(last, [&] {
        const std::string skin = ReadIniText(kIniSection, kKeySkinFile, kBuiltInSkin);
        if (skin != kBuiltInSkin)
            LoadSkin(skin, window, painter);
        else
            AttachBuiltIn(window, painter);
    });
}

} // namespace

void WriteDefaultSettings() {
    WriteIniNumber(kIniSection, kKeyActiveCaptionColor, kDefaultCaptionTextColor);
    WriteIniNumber(kIniSection, kKeyInActiveCaptionColor, kDefaultCaptionTextColor);
    WriteIniNumber(kIniSection, kKeyActiveMenuColor, kDefaultMenuTextColor);
    WriteIniNumber(kIniSection, kKeyActiveMenuColorOver, kDefaultMenuTextColor);
    WriteIniNumber(kIniSection, kKeyInActiveMenuColor, kDefaultMenuTextColor);
    WriteIniNumber(kIniSection, kKeyMenuBackgroundColor, kDefaultGreyColor);
    WriteIniText(kIniSection, kKeyCaptionFont, kDefaultFontName);
    WriteIniNumber(kIniSection, kKeyCaptionFontSize, kDefaultFontSize);
    WriteIniText(kIniSection, kKeyMenuFont, kDefaultFontName);
    WriteIniNumber(kIniSection, kKeyMenuFontSize, kDefaultFontSize);
    WriteIniNumber(kIniSection, kKeyWindowBackground, kDefaultGreyColor);
    WriteIniText(kIniSection, kKeySkinFile, kBuiltInSkin);
}

void SetUpAppearance(NcWindow& window, cNeoCaption& painter) {
    holdMessages = true;
    AppearanceFailure last = AppearanceFailure::None;
    RunStep(last, [] { game.IniPath = DefaultIniPath().string(); });
    RunStep(last, [] {
        std::error_code error;
        if (std::filesystem::exists(game.IniPath, error) || error)
            return;
        std::ofstream(game.IniPath, std::ios::binary);
        WriteDefaultSettings();
    });
    ApplySettingsSteps(window, painter, last);
    ReportAppearanceFailure(last);
    holdMessages = false;
}

AppearanceFailure ApplySettings(NcWindow& window, cNeoCaption& painter) {
    AppearanceFailure last = AppearanceFailure::None;
    ApplySettingsSteps(window, painter, last);
    return last;
}

void ReportAppearanceFailure(AppearanceFailure failure) {
    switch (failure) {
    case AppearanceFailure::NotANumber:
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
