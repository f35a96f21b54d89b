#pragma once
// The one interface between the game and the window system: what the engine
// needs and cannot compute itself. The Qt build implements it for the real
// window; tests implement it with a recorder that answers from a script.

#include <string>

namespace pool {

// The title a message box shows when its caller gives none.
inline constexpr const char* kApplicationTitle = "蓝鲸碧波—桌面台球";

enum class MessageIcon { None, Exclamation, Question };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

// What a repaint request brings to the screen.
enum class RepaintArea {
    Table,          // background
    Meter,          // Picture2
    StrengthNumber, // StrengthValue(0..1)
    Panel,          // names, digits, marker, precision faces
    StatusBar,      // BottomBar(0..6)
    Everything,
};

class Screen {
  public:
    virtual ~Screen() = default;

    // Modal message box; an empty title shows kApplicationTitle.
    virtual MessageAnswer MessageBox(const std::string& text, const std::string& title, MessageIcon icon,
                                     MessageButtons buttons) = 0;
    // Dispatches the window events that are waiting, once, and returns.
    virtual void PassEvents() = 0;
    // Holds a running shot to its pace before the next step is shown. The
    // window waits for the step's deadline; tests and benchmarks return at once.
    virtual void WaitForNextStep() = 0;
    // Brings part of the window's model to the screen.
    virtual void Repaint(RepaintArea area) = 0;
    // The placement cursor (the CUR picture) over the table, or the arrow.
    virtual void SetTableCursor(bool placementCursor) = 0;
    // A uniform value in [0, 1).
    virtual double Random() = 0;
    virtual void SeedRandomFromClock() = 0;
};

// The screen the engine talks to. Until one is installed, a silent screen
// answers every question with OK / No and draws nothing.
Screen& TheScreen();
void SetScreen(Screen* screen);

} // namespace pool
