/*
 * Replaces the native window, desktop and timers with objects that a test sets up and inspects
 * through public fields. FakePlatform and FakeClock register themselves as global backends when
 * constructed and unregister when destroyed, so they must exist before the code under test runs
 * and outlive it. Calls act at once: a redraw paints before it returns, a popup opens and closes
 * within one call, and timers fire only inside Advance(). Posted messages are the exception, as
 * they are recorded and not delivered.
 */
#pragma once
// A window, a desktop and a clock for the caption machinery's tests: the
// window records the messages its own procedure gets, the desktop draws text
// as solid blocks of fixed width, and the clock fires timers on request.

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "appearance/NcPlatform.h"
#include "appearance/NcWindow.h"
#include "appearance/TextRuns.h"
#include "appearance/Timer.h"

namespace pool::testing {

class FakeWindow : public NcWindow {
  public:
    // The origin is not zero, so mixing up screen and window coordinates gives visibly wrong
    // results.
    FakeWindow() { rect = {100, 50, 100 + 798, 50 + 578}; }

    // What the window's own procedure got, in order.
    std::vector<unsigned> defaultCalls;
    // Answers by message number; a message without an entry is answered with 0.
    std::map<unsigned, LResult> defaultResults;
    std::function<void(unsigned, WParam, LParam)> onDefault;
    std::vector<std::tuple<unsigned, WParam, LParam>> posted;
    // When set, ReplaceProcedure() returns null without reaching the base class, so the current
    // procedure stays in place.
    bool refuseProcedure = false;
    // Defaults to this process; another value makes the window appear to belong to a different
    // program.
    int processId = CurrentProcessId();
    uint32_t style = WS_VISIBLE | WS_SYSMENU | WS_MINIMIZEBOX;
    Rect rect;
    std::string text = " 蓝鲸碧波—桌面台球";
    MenuHandle menu = 0;
    bool active = true;
    int redraws = 0;
    int flushes = 0;
    int frameLeft = 0, frameTop = 0, frameRight = 0, frameBottom = 0;
    bool ownFrame = false;
    Surface dc;

    // The message is recorded first, then onDefault runs, and only then is the menu looked at, so
    // a callback can still change the outcome. For WM_NCCALCSIZE, lParam points to
    // NcCalcSizeParams only when wParam is nonzero, hence that test before the cast. A menu adds
    // 20 to the top of the first rectangle, standing for the standard caption and menu bar.
    LResult DefaultProc(unsigned msg, WParam wParam, LParam lParam) override {
        defaultCalls.push_back(msg);
        if (onDefault)
            onDefault(msg, wParam, lParam);
        if (msg == WM_NCCALCSIZE && wParam != 0 && menu != 0)
            reinterpret_cast<NcCalcSizeParams*>(lParam)->rects[0].top += 20;
        const auto it = defaultResults.find(msg);
        return it == defaultResults.end() ? 0 : it->second;
    }
    WindowProcedure* ReplaceProcedure(WindowProcedure* procedure) override {
        return refuseProcedure ? nullptr : NcWindow::ReplaceProcedure(procedure);
    }
    int ProcessId() const override { return processId; }
    uint32_t Style() const override { return style; }
    void SetStyle(uint32_t s) override { style = s; }
    Rect WindowRect() const override { return rect; }
    std::string Text() const override { return text; }
    MenuHandle Menu() const override { return menu; }
    void SetMenu(MenuHandle m) override { menu = m; }
    bool IsActive() const override { return active; }
    void SetForeground() override { active = true; }
    void SetFocus() override {}
    // The new rectangle is built completely from the old width and height before it is assigned,
    // so the size is kept.
    void MoveTo(int x, int y) override { rect = {x, y, x + rect.Width(), y + rect.Height()}; }
    // The surface follows the window's size only when it is asked for here. After a test changes
    // rect, dc keeps its old size until the next painting.
    Surface& WindowDC() override {
        if (dc.Width() != rect.Width() || dc.Height() != rect.Height())
            dc.Resize(rect.Width(), rect.Height());
        return dc;
    }
    void FlushNonClient() override { ++flushes; }
    // Sent rather than posted, so pixels can be checked right after the call. A wParam of 1 means
    // the whole frame, not an update region.
    void RedrawFrame() override {
        ++redraws;
        SendMessage(hwnd(), WM_NCPAINT, 1, 0);
    }
    void Refresh() override {}
    void PostMessage(unsigned msg, WParam wParam, LParam lParam) override {
        posted.emplace_back(msg, wParam, lParam);
    }

    int Calls(unsigned msg) const {
        int n = 0;
        for (unsigned m : defaultCalls)
            n += m == msg;
        return n;
    }

  protected:
    // Only the latest frame is kept; own tells whether the margins are the program's or the
    // standard ones.
    void ApplyFrame(int l, int t, int r, int b, bool own) override {
        frameLeft = l, frameTop = t, frameRight = r, frameBottom = b, ownFrame = own;
    }
};

// Text in the fake desktop: every character is a block 7 pixels wide (12 for
// one outside ASCII) and as high as the font's character height plus 4; "&"
// takes no room unless DT_NOPREFIX.
class FakePlatform : public NcPlatform {
  public:
    struct DrawnText {
        std::string text;
        Rect rect;
        ColorRef colour;
        LogFont font;
        unsigned format;
    };
    struct Tracked {
        MenuHandle menu;
        int x, y;
        Handle owner;
    };

    FakePlatform() { SetNcPlatform(this); }
    // Clears the global platform unconditionally, so keep only one FakePlatform alive at a time.
    ~FakePlatform() override { SetNcPlatform(nullptr); }

    Point cursor{0, 0};
    bool leftDown = false;
    bool controlDown = false;
    // The answer StartSystemMove() gives: true means that the desktop carries out the drag and the
    // caller should not.
    bool systemMove = false;
    std::vector<Point> nudges;
    // Called at every pass of the event queue (a drag moves the cursor here).
    std::function<void()> onPassEvents;
    std::vector<DrawnText> drawn;
    // As on a scaled desktop: text is kept as runs beside the pictures, not drawn.
    bool keepTextAsRuns = false;
    bool keyboardHook = false;
    bool menuFilter = false;

    // Menus: each menu is a list of entries.
    std::map<MenuHandle, std::vector<MenuItemInfo>> menus;
    std::vector<Tracked> tracked;
    // Runs while a popup is "open" (the modal loop of the popup).
    std::function<void(const Tracked&)> whileTracking;

    Point CursorPos() override { return cursor; }
    // The cursor really moves, so code that reads its position after a nudge sees the shifted
    // point.
    void MoveCursorBy(int dx, int dy) override {
        nudges.push_back({dx, dy});
        cursor.x += dx;
        cursor.y += dy;
    }
    bool LeftButtonDown() override { return leftDown; }
    bool ControlDown() override { return controlDown; }
    bool StartSystemMove(Handle) override { return systemMove; }
    void PassEvents() override {
        if (onPassEvents)
            onPassEvents();
    }
    // Returns at once, so waiting loops run at full speed and depend on onPassEvents to change the
    // state they wait for.
    void Sleep(int) override {}
    int PixelsPerInchY() override { return 96; }
    int CaptionHeightMetric() override { return 19; }
    int ScreenWidth() override { return 1280; }
    ColorRef SysColor(int index) override { return ClassicSysColor(index); }

    static int CharWidth(unsigned char lead) { return lead < 0x80 ? 7 : 12; }
    static int Width(std::string_view text, unsigned format) {
        int w = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            // UTF-8 continuation bytes have the form 10xxxxxx. Skipping them counts a character
            // once, by its lead byte: "A球" is four bytes but 7 + 12 = 19 pixels.
            if ((c & 0xC0) == 0x80)
                continue; // continuation byte
            if (c == '&' && !(format & DT_NOPREFIX))
                continue;
            w += CharWidth(c);
        }
        return w;
    }
    TextSize MeasureText(const LogFont& font, std::string_view text, unsigned format) override {
        return {Width(text, format), std::abs(font.height) + 4};
    }
    void DrawText(Surface& target, const LogFont& font, std::string_view text, const Rect& rect,
                  ColorRef colour, unsigned format) override {
        // Recorded before the branch below, so drawn lists the text in both modes.
        drawn.push_back({std::string(text), rect, colour, font, format});
        if (keepTextAsRuns) {
            AddTextRun(target, TextRun{font, std::string(text), rect, rect, colour, format});
            return;
        }
        const int w = std::min(Width(text, format), rect.Width());
        const int h = std::abs(font.height) + 4;
        // With a font height of -12 the block is 16 high; in a rectangle from 11 to 29 it starts
        // at 11, or at 11 + (18 - 16) / 2 = 12 when centred.
        const int top = (format & DT_VCENTER) ? rect.top + (rect.Height() - h) / 2 : rect.top;
        // Swaps red and blue, from ColorRef order to the surface's 0xRRGGBB: Rgb(200, 200, 0) is
        // 0x00C8C8 and becomes 0xC8C800.
        const uint32_t rgb = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
        for (int y = std::max(top, rect.top); y < std::min(top + h, rect.bottom); ++y)
            for (int x = rect.left; x < rect.left + w; ++x)
                target.SetPixel(x, y, rgb);
    }

    bool IsMenu(MenuHandle menu) override { return menus.count(menu) != 0; }
    // IsMenu() has to come first, because menus[menu] would create an entry and turn an unknown
    // handle into a valid empty menu.
    int MenuItemCount(MenuHandle menu) override {
        return IsMenu(menu) ? static_cast<int>(menus[menu].size()) : -1;
    }
    bool GetMenuItem(MenuHandle menu, int position, MenuItemInfo& info) override {
        if (!IsMenu(menu) || position < 0 || position >= MenuItemCount(menu))
            return false;
        info = menus[menu][position];
        return true;
    }
    // Overwrites the whole entry and cannot append one; tests add entries through menus directly.
    bool SetMenuItem(MenuHandle menu, int position, const MenuItemInfo& info) override {
        if (!IsMenu(menu) || position < 0 || position >= MenuItemCount(menu))
            return false;
        menus[menu][position] = info;
        return true;
    }
    MenuHandle SubMenu(MenuHandle menu, int position) override {
        MenuItemInfo info;
        return GetMenuItem(menu, position, info) ? info.subMenu : 0;
    }
    // Sends the owner the messages of a popup's life in order, with whileTracking between opening
    // and closing. The owner can therefore be driven there as if the popup were on screen.
    void TrackPopupMenu(MenuHandle menu, unsigned, int x, int y, Handle owner, const Rect&) override {
        tracked.push_back({menu, x, y, owner});
        SendMessage(owner, WM_ENTERMENULOOP, 1, 0);
        SendMessage(owner, WM_INITMENUPOPUP, menu, 0);
        if (whileTracking)
            whileTracking(tracked.back());
        SendMessage(owner, WM_EXITMENULOOP, 1, 0);
    }
    void SetKeyboardHook(bool installed) override { keyboardHook = installed; }
    void SetMenuFilter(bool installed) override { menuFilter = installed; }
};

// A clock whose timers fire when the test advances it.
class FakeClock : public TimerBackend {
  public:
    FakeClock() { SetTimerBackend(this); }
    ~FakeClock() override { SetTimerBackend(nullptr); }

    bool refuse = false;
    int created = 0;
    int killed = 0;

    // Ids start at 1, which leaves 0 free to mean failure here and "nothing due" in Advance().
    unsigned SetTimer(int intervalMs) override {
        if (refuse)
            return 0;
        ++created;
        const unsigned id = ++nextId_;
        timers_[id] = {intervalMs, now_ + intervalMs};
        return id;
    }
    // erase() returns how many entries it removed, so killing an unknown or already killed id does
    // not raise the count.
    void KillTimer(unsigned id) override { killed += static_cast<int>(timers_.erase(id)); }
    int Running() const { return static_cast<int>(timers_.size()); }
    // Fires due timers in order of time, the lower id first on a tie, and sets now_ to each firing
    // time. A 30 ms timer advanced by 100 from 0 fires at 30, 60 and 90, and is next due at 120.
    // Intervals must be above zero, or a due timer would stay due and the loop would not end.
    void Advance(int ms) {
        const long end = now_ + ms;
        for (;;) {
            unsigned due = 0;
            long when = end + 1;
            for (const auto& [id, t] : timers_)
                if (t.next <= end && t.next < when) {
                    due = id;
                    when = t.next;
                }
            if (due == 0)
                break;
            now_ = when;
            // Rescheduled before the tick, so the handler may kill this timer or start others; the
            // search then begins afresh.
            timers_[due].next += timers_[due].interval;
            TimerTick(due);
        }
        now_ = end;
    }

  private:
    struct Entry {
        int interval;
        // An absolute time on the same scale as now_, not a remaining delay.
        long next;
    };
    std::map<unsigned, Entry> timers_;
    unsigned nextId_ = 0;
    long now_ = 0;
};

} // namespace pool::testing
