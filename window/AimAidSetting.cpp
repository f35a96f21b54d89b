#include "window/AimAidSetting.h"

#include "appearance/Ini.h"
#include "platform/Screen.h"
#include "table/Aim.h"

namespace pool {

namespace {

int StoredNumber(AimAidChoice choice) {
    switch (choice) {
    case AimAidChoice::Full:
        return 1;
    case AimAidChoice::Standard:
        return 2;
    case AimAidChoice::Off:
        return 3;
    case AimAidChoice::Auto:
        break;
    }
    return 0;
}

} // namespace

AimAidChoice LoadAimAidChoice() {
    AimAidChoice choice = AimAidChoice::Auto;
    switch (ReadIniNumber(kIniSection, kKeyAimAids, 0)) {
    case 1:
        choice = AimAidChoice::Full;
        break;
    case 2:
        choice = AimAidChoice::Standard;
        break;
    case 3:
        choice = AimAidChoice::Off;
        break;
    default:
        break;
    }
    SetAimAidChoice(choice);
    return choice;
}

void ChooseAimAids(AimAidChoice choice) {
    SetAimAidChoice(choice);
    WriteIniNumber(kIniSection, kKeyAimAids, StoredNumber(choice));
    RedrawRoute();
    TheScreen().Repaint(RepaintArea::Table);
}

} // namespace pool
