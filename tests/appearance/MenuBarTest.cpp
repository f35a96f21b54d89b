/*
 * Drives the caption's menu bar against a faked window system: mouse, keyboard and owner-draw
 * messages go in, and the tests check item geometry, painted pixels and the popups that were
 * opened. The fixture fills the menus, colours and fonts, attaches the painter to a window and
 * takes the bar from it. An opened popup runs the whileTracking callback, so whatever has to
 * happen while a menu is open goes in there. Messages and hook calls made inside the callback
 * steer the running popup, and what it recorded is compared once the opening call has returned.
 */
#include "appearance/MenuBar.h"

#include <gtest/gtest.h>

#include "appearance/Hooks.h"
#include "appearance/NCCalcSize.h"
#include "appearance/NcDraw.h"
#include "appearance/NeoCaption.h"
#include "tests/appearance/FakeWindowSystem.h"

namespace pool {
namespace {

using testing::FakeClock;
using testing::FakePlatform;
using testing::FakeWindow;

// Keys into the platform's menu table, with kBar as the menu the window carries. The tests also
// use 0x999, which has no entry here, as a menu that is none of the bar's popups.
constexpr MenuHandle kBar = 0x100, kGame = 0x101, kNet = 0x102, kControl = 0x103;

MenuItemInfo Entry(const std::string& text, unsigned state = 0, unsigned type = MFT_STRING) {
    MenuItemInfo info;
    info.text = text;
    info.state = state;
    info.type = type;
    return info;
}

// The submenu handle is what earns an entry a place in the bar; one made by Entry alone keeps the
// default handle and is passed over there.
MenuItemInfo Popup(const std::string& text, MenuHandle sub) {
    MenuItemInfo info = Entry(text);
    info.subMenu = sub;
    return info;
}

class MenuBarTest : public ::testing::Test {
  protected:
    // Menus, colours and fonts are set before Attach because the first test finds the items
    // measured and painted without sending any message. Values set afterwards would miss that
    // first painting.
    MenuBarTest() {
        platform.menus[kBar] = {Popup("单机游戏(&B)", kGame), Entry("Plain"), Popup("网络游戏(&N)", kNet),
                                Popup("控制器(&C)", kControl)};
        platform.menus[kGame] = {Entry("新游戏(&N)\tCtrl+N"), Entry("", 0, MFT_SEPARATOR),
                                 Entry("退出(&Q)\tCtrl+Q", MFS_DISABLED)};
        platform.menus[kNet] = {Entry("开始(&L)"), Entry("断开(&C)")};
        platform.menus[kControl] = {Entry("高"), Entry("低", MFS_CHECKED),
                                    Entry("中", MFS_CHECKED, MFT_RADIOCHECK)};
        window.menu = kBar;
        painter.ActiveMenuColor = Rgb(0, 64, 0);
        painter.ActiveMenuColorOver = Rgb(0, 0, 255);
        painter.MenuBackgroundColor = Rgb(192, 192, 192);
        painter.CaptionFont = painter.MenuFont = FontSpec{"宋体", 9, false, false, false, false};
        // The caption surface is 48 high and item rectangles count from that height, so an item
        // top of -22 is row 26 of the window. The 90 comes back as the start of the bar in the
        // expected rectangles.
        painter.Attach(window, Surface(640, 48), Surface(70, 10), 19, 20, 90, 140, 240, 400);
        bar = painter.MenuBar();
    }

    // The screen point at (x, y) of the window.
    Point Screen(int x, int y) const { return {window.rect.left + x, window.rect.top + y}; }
    // The middle of bar item n on the screen.
    Point OverItem(int n) const {
        // Taken from the bar's own rectangle, so the point follows the layout when captions or
        // fonts change.
        const Rect r = bar->ItemScreenRect(n);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    LResult Send(unsigned msg, WParam w, LParam l) { return SendMessage(window.hwnd(), msg, w, l); }
    // Hands the hook a message as the loop of an open menu would. A result of 1 means the bar took
    // the message, 0 leaves it to the popup. The point is in screen coordinates and matters for
    // mouse messages only.
    static LResult Filter(unsigned msg, WParam w, Point pt = {}) {
        HookMessage m;
        m.message = msg;
        m.wParam = w;
        m.pt = pt;
        return MenuFilterProc(MSGF_MENU, m);
    }
    // Menus in the order they were opened, repeats included, so that moving away and back shows up
    // as separate entries.
    std::vector<MenuHandle> TrackedMenus() const {
        std::vector<MenuHandle> menus;
        for (const auto& t : platform.tracked)
            menus.push_back(t.menu);
        return menus;
    }

    // Members are built in this order and destroyed in reverse, so the platform, clock and window
    // exist before the painter and outlive it.
    FakePlatform platform;
    FakeClock clock;
    FakeWindow window;
    cNeoCaption painter;
    // Borrowed from the painter, so the fixture does not delete it.
    cMenuBar* bar = nullptr;
};

// Items are numbered from 1 and skip "Plain", which makes the third item the fourth entry of the
// menu.
TEST_F(MenuBarTest, ItemsOfTheMenuBarInTheLowerHalfOfTheCaption) {
    ASSERT_EQ(bar->ItemCount(), 3) << "only entries with a popup get a place";
    // "单机游戏(&B)": four wide characters and "(B)" = 69 pixels; font 12 + 4 high.
    EXPECT_EQ(bar->ItemRect(1), (Rect{90 + 6, -22, 90 + 8 + 69 + 2, -22 + 20}));
    // 90 + 8 + 69 + 11 - 2 = 176, which leaves 7 pixels between this item and the right edge of
    // the first one at 169.
    EXPECT_EQ(bar->ItemRect(2).left, 90 + 8 + 69 + 11 - 2);
    EXPECT_EQ(bar->ItemMenu(3), kControl);
    EXPECT_EQ(bar->ItemScreenRect(1), (Rect{window.rect.left + 96, window.rect.top + 26,
                                            window.rect.left + 169, window.rect.top + 46}));
    // The items are painted from left to right, so the last text drawn belongs to item 3.
    const auto& text = platform.drawn.back();
    EXPECT_EQ(text.text, "控制器(&C)");
    EXPECT_EQ(text.colour, Rgb(0, 64, 0));
    EXPECT_EQ(text.font.weight, 400);
    EXPECT_EQ(text.rect.top, 2) << "drawn at y 2 of the bar's own surface";
    EXPECT_EQ(window.dc.Pixel(98, 28), 0x004000u) << "the text lands at y 26 + 2 of the window";
}

TEST_F(MenuBarTest, HotItemFollowsTheMouseAndTheTimerClearsIt) {
    const Rect item2 = bar->ItemRect(2);
    // Read before the mouse arrives, so the end of the test can show that the edge is gone and the
    // old pixel is back. Adding 48 turns the item's row into a window row.
    const uint32_t unlit = window.dc.Pixel(item2.left, item2.top + 48);
    // The message carries zero coordinates; the bar finds the item from the platform's cursor,
    // which therefore has to be set first.
    platform.cursor = OverItem(2);
    Send(WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(bar->HotItem(), 2);
    EXPECT_EQ(bar->HoverTimer().Interval(), 50);
    EXPECT_EQ(clock.Running(), 1);
    // Raised edge around the hot item, text in the "over" colour.
    EXPECT_EQ(window.dc.Pixel(item2.left, item2.top + 48), 0xFFFFFFu);
    EXPECT_EQ(window.dc.Pixel(item2.right - 1, item2.bottom - 1 + 48), 0x808080u);
    // All three captions are painted again in order, so the second to last text is item 2.
    EXPECT_EQ(platform.drawn[platform.drawn.size() - 2].colour, Rgb(0, 0, 255));

    // No message follows this move. Only the timer can notice that the cursor has left, and it
    // does so at 50 ms, not at 49; then it stops itself.
    platform.cursor = Screen(400, 300); // off the bar, into the client
    clock.Advance(49);
    EXPECT_EQ(bar->HotItem(), 2);
    clock.Advance(1);
    EXPECT_EQ(bar->HotItem(), 0);
    EXPECT_EQ(clock.Running(), 0);
    EXPECT_EQ(window.dc.Pixel(item2.left, item2.top + 48), unlit);
}

TEST_F(MenuBarTest, AClickOpensThePopupBelowTheItemDrawnByTheBar) {
    platform.cursor = OverItem(1);
    // Runs while the popup is open. For that time the entries are owner-drawn and carry their
    // position plus one as item data, which the measure and draw messages use to find them.
    platform.whileTracking = [&](const FakePlatform::Tracked&) {
        EXPECT_EQ(bar->PressedItem(), 1);
        EXPECT_TRUE(platform.menuFilter);
        for (int position = 0; position < 3; ++position) {
            const MenuItemInfo& e = platform.menus[kGame][position];
            EXPECT_NE(e.type & MFT_OWNERDRAW, 0u);
            EXPECT_EQ(e.itemData, position + 1);
        }
        // A command run from the popup changes an entry meanwhile.
        platform.menus[kGame][0].state = MFS_DISABLED;
    };
    // Returns only after the popup has closed, so everything below sees the state after clean-up.
    Send(WM_LBUTTONDOWN, 1, 0);
    ASSERT_EQ(TrackedMenus(), std::vector<MenuHandle>{kGame});
    const Rect r = bar->ItemScreenRect(1);
    EXPECT_EQ(platform.tracked[0].x, r.left);
    EXPECT_EQ(platform.tracked[0].y, r.bottom);
    EXPECT_EQ(bar->PressedItem(), 0);
    EXPECT_FALSE(platform.menuFilter);
    EXPECT_EQ(bar->StoredItemCount(), 0);
    // Closing puts back the type and text the bar had replaced but not a saved state, otherwise
    // the MFS_DISABLED set during tracking would be lost.
    EXPECT_EQ(platform.menus[kGame][0].type, MFT_STRING) << "the entries are the bar's no longer";
    EXPECT_EQ(platform.menus[kGame][0].text, "新游戏(&N)\tCtrl+N");
    EXPECT_EQ(platform.menus[kGame][0].state, MFS_DISABLED) << "what the command did stays";
    EXPECT_EQ(platform.menus[kGame][1].type, MFT_SEPARATOR);
}

TEST_F(MenuBarTest, LeftRightAndTheMouseMoveBetweenThePopups) {
    // Counts opened popups. Each one runs the callback again, and what the filter is told in one
    // step decides which menu the next step sees.
    int step = 0;
    platform.whileTracking = [&](const FakePlatform::Tracked& t) {
        switch (step++) {
        case 0: // first menu, nothing highlighted yet: Left wraps to the last
            EXPECT_EQ(Filter(WM_KEYDOWN, VK_LEFT), 1);
            break;
        case 1: // last menu: Right wraps to the first
            EXPECT_EQ(t.menu, kControl);
            EXPECT_EQ(Filter(WM_KEYDOWN, VK_RIGHT), 1);
            break;
        case 2: // an entry with a submenu keeps Right; one in a submenu keeps Left
            // The high word holds the flags. MF_POPUP says the highlighted entry has a submenu, so
            // Right has to reach the popup to open it instead of switching menus.
            Send(WM_MENUSELECT, MakeLParam(0, MF_POPUP | MFS_HILITE), kGame);
            EXPECT_EQ(Filter(WM_KEYDOWN, VK_RIGHT), 0);
            // The highlight now lies in a menu other than the open popup, which means a submenu is
            // showing; Left then closes that submenu and must not be taken by the bar.
            Send(WM_MENUSELECT, MakeLParam(0, MFS_HILITE), 0x999);
            EXPECT_EQ(Filter(WM_KEYDOWN, VK_LEFT), 0);
            EXPECT_EQ(Filter(WM_KEYDOWN, 40), 0) << "Down is the popup's own";
            EXPECT_EQ(Filter(WM_MOUSEMOVE, 0, OverItem(1)), 0) << "over its own item";
            EXPECT_EQ(Filter(WM_MOUSEMOVE, 0, OverItem(2)), 1);
            break;
        case 3: // a click on the open item keeps the popup; elsewhere it is the popup's
            EXPECT_EQ(t.menu, kNet);
            EXPECT_EQ(Filter(WM_LBUTTONDOWN, 0, OverItem(2)), 1);
            EXPECT_EQ(Filter(WM_LBUTTONDOWN, 0, Screen(400, 300)), 0);
            break;
        default:
            ADD_FAILURE() << "one popup too many";
        }
    };
    platform.cursor = OverItem(1);
    Send(WM_LBUTTONDOWN, 1, 0);
    EXPECT_EQ(TrackedMenus(), (std::vector<MenuHandle>{kGame, kControl, kGame, kNet}));
    // Four popups mean three switches. The click on the open item in the last step is swallowed
    // without a cancel, so it does not add to the count.
    EXPECT_EQ(window.Calls(WM_CANCELMODE), 3) << "each switch closes the open popup";
    EXPECT_EQ(Filter(WM_KEYDOWN, VK_LEFT), 0) << "no owner once the popups are closed";
}

TEST_F(MenuBarTest, AltAndALetterOpensItsMenu) {
    const uint32_t alt = kKeyFlagAlt;
    struct Case {
        int vk;
        uint32_t flags;
        bool control, active;
        int code;
        bool opens;
    };
    // Each rejected row changes one thing from the first row, so a failure points at the condition
    // that was dropped. The special keys are refused even with Alt held, which leaves combinations
    // such as Alt+F4 to the system.
    const Case cases[] = {
        {'C', alt, false, true, 0, true},
        {'B', alt, false, true, 0, true},
        {'Z', alt, false, true, 0, false},              // no such menu
        {'C', 0, false, true, 0, false},                // Alt not held
        {'C', alt | kKeyFlagUp, false, true, 0, false}, // key going up
        {'C', alt, true, true, 0, false},               // Ctrl held
        {'C', alt, false, false, 0, false},             // another window is active
        {'C', alt, false, true, 3, false},              // not a key action
        {VK_MENU, alt, false, true, 0, false},
        {VK_ESCAPE, alt, false, true, 0, false},
        {VK_DELETE, alt, false, true, 0, false},
        {VK_F1 + 3, alt, false, true, 0, false},
        {0, alt, false, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        // Cleared for every row, as the size check below counts the popups of this row alone.
        platform.tracked.clear();
        platform.controlDown = c.control;
        window.active = c.active;
        EXPECT_EQ(KeyboardHookProc(c.code, c.vk, c.flags), c.opens ? 1 : 0);
        EXPECT_EQ(platform.tracked.size(), c.opens ? 1u : 0u);
        if (c.opens) {
            EXPECT_EQ(platform.tracked[0].menu, c.vk == 'C' ? kControl : kGame);
        }
    }
}

// The callback measures and draws each entry of the open popup and stores the results by menu; the
// checks follow after both popups have closed.
TEST_F(MenuBarTest, PopupEntriesMeasuredAndDrawn) {
    std::map<MenuHandle, std::vector<MeasureItemStruct>> sizes;
    std::map<MenuHandle, std::vector<Surface>> pictures;
    std::map<MenuHandle, std::vector<std::vector<FakePlatform::DrawnText>>> texts;
    platform.whileTracking = [&](const FakePlatform::Tracked& t) {
        for (int position = 0; position < platform.MenuItemCount(t.menu); ++position) {
            const MenuItemInfo& e = platform.menus[t.menu][position];
            MeasureItemStruct mis;
            mis.itemData = e.itemData;
            EXPECT_EQ(Send(WM_MEASUREITEM, 0, reinterpret_cast<LParam>(&mis)), 1);
            sizes[t.menu].push_back(mis);
            // Two spare pixels on every side in a colour the bar does not use, so drawing outside
            // the item rectangle would show. All later pixel checks add 2 for this margin.
            Surface item(mis.itemWidth + 4, mis.itemHeight + 4, 0xFF123456u);
            DrawItemStruct dis;
            dis.itemData = e.itemData;
            dis.hDC = &item;
            dis.rcItem = {2, 2, 2 + mis.itemWidth, 2 + mis.itemHeight};
            // The first entry of each popup is drawn as selected, the others only with what their
            // own state says.
            dis.itemState = (e.state & MFS_CHECKED ? ODS_CHECKED : 0) |
                            (e.state & MFS_DISABLED ? ODS_GRAYED : 0) | (position == 0 ? ODS_SELECTED : 0);
            // Keeps the texts of one entry apart from those of the entry before it.
            platform.drawn.clear();
            Send(WM_DRAWITEM, 0, reinterpret_cast<LParam>(&dis));
            pictures[t.menu].push_back(item);
            texts[t.menu].push_back(platform.drawn);
        }
        // A control that is not a menu goes to the window's own handling.
        MeasureItemStruct other;
        other.ctlType = 3;
        Send(WM_MEASUREITEM, 0, reinterpret_cast<LParam>(&other));
        EXPECT_EQ(window.Calls(WM_MEASUREITEM), 1);
    };
    bar->OpenItem(1);
    // The callback expects exactly one default WM_MEASUREITEM per popup, so the call from the
    // first popup has to be forgotten.
    window.defaultCalls.clear();
    bar->OpenItem(3);

    // "新游戏(&N)" 3 wide + "(N)" = 57, "退出(&Q)" 45; shortcuts "Ctrl+N" 42 wide.
    const auto& game = sizes[kGame];
    EXPECT_EQ(game[0].itemHeight, 16 + 8);
    // The widths fit 12 pixels for a wide character and 7 for a narrow one, without the ampersand:
    // 3 * 12 + 3 * 7 = 57 for the text and 6 * 7 = 42 for the shortcut. Adding 38 gives 137, which
    // the narrower third entry shares.
    EXPECT_EQ(game[0].itemWidth, 57 + 42 + 38);
    EXPECT_EQ(game[1].itemHeight, 6) << "separator";
    EXPECT_EQ(game[2].itemWidth, game[0].itemWidth);
    EXPECT_EQ(sizes[kControl][0].itemWidth, 12 + 30) << "no shortcuts: text + 30";

    // The highlighted entry: background, raised edge two pixels in, text from 24 in the over colour.
    const Surface& first = pictures[kGame][0];
    const int w = game[0].itemWidth, h = game[0].itemHeight;
    EXPECT_EQ(first.Pixel(0, 0), 0x123456u) << "only the item's rectangle is drawn";
    EXPECT_EQ(first.Pixel(2, 2), 0xC0C0C0u);
    EXPECT_EQ(first.Pixel(2 + 2, 2), 0xFFFFFFu);
    EXPECT_EQ(first.Pixel(2 + w - 3, 2 + h - 1), 0x808080u);
    ASSERT_EQ(texts[kGame][0].size(), 2u);
    EXPECT_EQ(texts[kGame][0][0].text, "新游戏(&N)");
    EXPECT_EQ(texts[kGame][0][0].rect.left, 24);
    EXPECT_EQ(texts[kGame][0][0].colour, Rgb(0, 0, 255));
    EXPECT_EQ(texts[kGame][0][1].text, "Ctrl+N");
    EXPECT_EQ(texts[kGame][0][1].rect.left, 24 + 57 + 8);

    // The separator: a sunken line across, 8 in from both sides, in the middle.
    const Surface& separator = pictures[kGame][1];
    EXPECT_EQ(separator.Pixel(2 + 8, 2 + 2), 0x808080u);
    EXPECT_EQ(separator.Pixel(2 + 8, 2 + 3), 0xFFFFFFu);
    EXPECT_EQ(separator.Pixel(2 + 7, 2 + 2), 0xC0C0C0u);

    // A disabled entry: embossed, first one pixel down-right in white, then grey in place.
    const auto& disabled = texts[kGame][2];
    // Two passes over text and shortcut make four texts: index 0 is the white text, index 2 the
    // same text in grey on top of it.
    ASSERT_EQ(disabled.size(), 4u);
    EXPECT_EQ(disabled[0].colour, Rgb(255, 255, 255));
    EXPECT_EQ(disabled[0].rect.left, 25);
    EXPECT_EQ(disabled[2].colour, Rgb(128, 128, 128));
    EXPECT_EQ(disabled[2].rect.left, 24);

    // A ticked entry: sunken box from (6, 4) to (h - 1, h - 4) with the tick in it.
    const Surface& ticked = pictures[kControl][1];
    EXPECT_EQ(ticked.Pixel(2 + 6, 2 + 4), 0x808080u);
    EXPECT_EQ(ticked.Pixel(2 + h - 2, 2 + h - 5), 0xFFFFFFu);
    // Counts pixels in the menu colour strictly inside the box, so its edge does not add to them.
    // Lower limits leave the exact shape of tick and bullet open.
    int tick = 0, bullet = 0;
    for (int y = 2 + 5; y < 2 + h - 5; ++y)
        for (int x = 2 + 7; x < 2 + h - 2; ++x) {
            tick += ticked.Pixel(x, y) == 0x004000u;
            bullet += pictures[kControl][2].Pixel(x, y) == 0x004000u;
        }
    EXPECT_GT(tick, 12);
    EXPECT_GT(bullet, 8);
    EXPECT_EQ(ticked.Pixel(2 + 10, 2 + h / 2), 0xC0C0C0u) << "the tick leaves the box's middle-left free";
    EXPECT_EQ(pictures[kControl][0].Pixel(2 + 6, 2 + 4), 0xC0C0C0u) << "no box without a tick";
}

TEST_F(MenuBarTest, TypedCharactersRunTheEntryWithThatAccelerator) {
    std::vector<LResult> answers;
    platform.whileTracking = [&](const FakePlatform::Tracked&) {
        // A lower-case letter matches too. The answer holds the entry's position from 0 with the
        // separator counted, so N gives 0 and Q gives 2.
        answers.push_back(Send(WM_MENUCHAR, MakeLParam('n', MF_POPUP), kGame));
        answers.push_back(Send(WM_MENUCHAR, MakeLParam('Q', MF_POPUP), kGame));
        answers.push_back(Send(WM_MENUCHAR, MakeLParam('x', MF_POPUP), kGame));
        answers.push_back(Send(WM_MENUCHAR, MakeLParam('n', MF_SYSMENU), kGame));
    };
    // A value the bar would not produce itself, which proves that the unmatched letter and the
    // system menu's character were passed on to the window's default handling.
    window.defaultResults[WM_MENUCHAR] = 42;
    bar->OpenItem(1);
    EXPECT_EQ(answers,
              (std::vector<LResult>{MakeLParam(0, MNC_EXECUTE), MakeLParam(2, MNC_EXECUTE), 42, 42}));
    EXPECT_EQ(window.Calls(WM_MENUCHAR), 2);
}

// The letter comes back in upper case. An ampersand with nothing behind it gives 0, just like a
// text without one.
TEST(AcceleratorTest, LetterAfterTheAmpersand) {
    EXPECT_EQ(AcceleratorOf("单机游戏(&B)"), 'B');
    EXPECT_EQ(AcceleratorOf("&quit"), 'Q');
    EXPECT_EQ(AcceleratorOf("end&"), 0);
    EXPECT_EQ(AcceleratorOf("plain"), 0);
}

} // namespace
} // namespace pool
