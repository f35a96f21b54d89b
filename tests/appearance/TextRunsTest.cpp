#include "appearance/TextRuns.h"

#include <gtest/gtest.h>

#include "appearance/MenuBar.h"
#include "appearance/NeoCaption.h"
#include "tests/appearance/FakeWindowSystem.h"

namespace pool {
namespace {

using testing::FakeClock;
using testing::FakePlatform;
using testing::FakeWindow;

TextRun Text(const std::string& text, Rect rect) {
    return TextRun{LogFont{"宋体", -12}, text, rect, rect, 0, 0};
}

int Area(const Rect& r) {
    return r.Width() * r.Height();
}

// The clip area of all runs of that text.
int ClipArea(const Surface& picture, const std::string& text) {
    int area = 0;
    for (const TextRun& run : TextRunsOf(picture))
        if (run.text == text)
            area += Area(run.clip);
    return area;
}

TEST(TextRunsTest, CopiesCarryTheRunsClippedLikeThePixels) {
    struct Case {
        const char* what;
        int x, y, w, h, sx, sy;
        Rect rect, clip; // of the run in dst; an empty clip for no run
    };
    // The run lies at (10, 5)-(50, 20) of a 60 x 30 source; dst is 100 x 40.
    const Case cases[] = {
        {"whole", 20, 10, 60, 30, 0, 0, {30, 15, 70, 30}, {30, 15, 70, 30}},
        {"left part", 0, 0, 30, 30, 0, 0, {10, 5, 50, 20}, {10, 5, 30, 20}},
        {"from inside", 0, 0, 20, 10, 20, 10, {-10, -5, 30, 10}, {0, 0, 20, 10}},
        {"over dst's right edge", 80, 0, 60, 30, 0, 0, {90, 5, 130, 20}, {90, 5, 100, 20}},
        {"from before src's left edge", 0, 0, 40, 30, -20, 0, {30, 5, 70, 20}, {30, 5, 40, 20}},
        {"past the text", 0, 0, 60, 5, 0, 20, {}, {}},
        {"nothing", 0, 0, 0, 30, 0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Surface src(60, 30, 0x111111u), dst(100, 40, 0x222222u);
        AddTextRun(src, Text("台球", {10, 5, 50, 20}));
        CopyWithText(dst, c.x, c.y, c.w, c.h, src, c.sx, c.sy);
        if (Area(c.clip) == 0) {
            EXPECT_TRUE(TextRunsOf(dst).empty());
        } else {
            ASSERT_EQ(TextRunsOf(dst).size(), 1u);
            EXPECT_EQ(TextRunsOf(dst)[0].rect, c.rect);
            EXPECT_EQ(TextRunsOf(dst)[0].clip, c.clip);
            EXPECT_EQ(dst.Pixel(c.clip.left, c.clip.top), 0x111111u) << "the pixels are copied too";
        }
        EXPECT_EQ(TextRunsOf(src).size(), 1u) << "the source keeps its run";
        ForgetTextRuns(src);
        ForgetTextRuns(dst);
    }
}

TEST(TextRunsTest, PaintingOverAnAreaTakesItOutOfTheRuns) {
    Surface picture(100, 40);
    AddTextRun(picture, Text("over", {0, 0, 100, 40}));
    AddTextRun(picture, Text("beside", {60, 0, 100, 10}));
    AddTextRun(picture, Text("outside", {-20, -20, 0, 0}));
    EXPECT_EQ(TextRunsOf(picture).size(), 2u) << "a run outside the picture is not kept";

    EraseTextRuns(picture, {20, 10, 50, 30});
    EXPECT_EQ(ClipArea(picture, "over"), 100 * 40 - 30 * 20);
    EXPECT_EQ(ClipArea(picture, "beside"), 40 * 10);
    for (const TextRun& run : TextRunsOf(picture)) {
        EXPECT_EQ(run.rect, run.text == "over" ? (Rect{0, 0, 100, 40}) : (Rect{60, 0, 100, 10}))
            << "the text stays laid out where it was";
        EXPECT_TRUE(run.clip.right <= 20 || run.clip.left >= 50 || run.clip.bottom <= 10 ||
                    run.clip.top >= 30);
    }

    // A copy paints over its area in dst: what dst had there is gone, the
    // source's runs take its place; a copy within one picture too.
    Surface other(100, 40);
    CopyWithText(picture, 0, 0, 100, 40, other, 0, 0);
    EXPECT_TRUE(TextRunsOf(picture).empty());
    AddTextRun(picture, Text("moved", {0, 0, 30, 10}));
    CopyWithText(picture, 40, 20, 30, 10, picture, 0, 0);
    EXPECT_EQ(ClipArea(picture, "moved"), 2 * 30 * 10);
    EXPECT_EQ(TextRunsOf(picture).back().rect, (Rect{40, 20, 70, 30}));
    ForgetTextRuns(picture);
}

// The caption of the table window on a scaled desktop: the title, the menu
// bar's items and the popups' entries end on the pictures the window shows
// as runs at their places there, and no text pixels.
class CaptionTextRunsTest : public ::testing::Test {
  protected:
    static constexpr MenuHandle kBar = 0x100, kGame = 0x101;

    CaptionTextRunsTest() {
        platform.keepTextAsRuns = true;
        MenuItemInfo game;
        game.text = "单机游戏(&B)";
        game.subMenu = kGame;
        MenuItemInfo newGame, quit;
        newGame.text = "新游戏(&N)";
        quit.text = "退出(&Q)";
        quit.state = MFS_DISABLED;
        platform.menus[kBar] = {game};
        platform.menus[kGame] = {newGame, quit};
        window.menu = kBar;
        painter.ActiveCaptionColor = Rgb(255, 255, 255);
        painter.ActiveMenuColor = Rgb(0, 64, 0);
        painter.CaptionFont = painter.MenuFont = FontSpec{"宋体", 9, false, false, false, false};
        painter.Attach(window, Surface(640, 48), Surface(70, 10), 19, 20, 90, 140, 240, 400);
    }
    ~CaptionTextRunsTest() override { ForgetTextRuns(window.dc); }

    FakePlatform platform;
    FakeClock clock;
    FakeWindow window;
    cNeoCaption painter;
};

TEST_F(CaptionTextRunsTest, TitleAndMenuBarEndOnTheWindowPicture) {
    window.RedrawFrame();
    // The title from x 92, y 11 to 96 before the right, 18 high; the menu bar
    // copies the caption's lower half through its own picture and back, so the
    // title's lowest rows come back in pieces that together cover it once.
    const Rect title{92, 11, 798 - 96, 29};
    EXPECT_EQ(ClipArea(window.dc, window.text), Area(title));
    for (const TextRun& run : TextRunsOf(window.dc))
        if (run.text == window.text) {
            EXPECT_EQ(run.rect, title);
            EXPECT_EQ(run.colour, Rgb(255, 255, 255));
            EXPECT_EQ(run.font.weight, 700);
        }
    // "单机游戏(&B)": 69 wide, 16 high, at 8, 2 of the bar's picture, which
    // lies at 90, 26 of the window.
    const TextRun& item = TextRunsOf(window.dc).back();
    EXPECT_EQ(item.text, "单机游戏(&B)");
    EXPECT_EQ(item.rect, (Rect{98, 28, 98 + 69, 28 + 16}));
    EXPECT_EQ(item.clip, item.rect);
    EXPECT_NE(window.dc.Pixel(98, 28), 0x004000u) << "no text pixels under the run";

    // Painting again (the mouse over an item) replaces the runs, it does not add to them.
    const std::vector<TextRun> first = TextRunsOf(window.dc);
    window.RedrawFrame();
    EXPECT_EQ(TextRunsOf(window.dc), first);
}

TEST_F(CaptionTextRunsTest, PopupEntriesEndOnTheEntryPicture) {
    std::vector<std::vector<TextRun>> entries;
    platform.whileTracking = [&](const FakePlatform::Tracked& t) {
        for (int position = 0; position < 2; ++position) {
            MeasureItemStruct mis;
            mis.itemData = platform.menus[t.menu][position].itemData;
            SendMessage(window.hwnd(), WM_MEASUREITEM, 0, reinterpret_cast<LParam>(&mis));
            Surface picture(mis.itemWidth + 4, mis.itemHeight + 4);
            DrawItemStruct dis;
            dis.itemData = mis.itemData;
            dis.hDC = &picture;
            dis.rcItem = {2, 2, 2 + mis.itemWidth, 2 + mis.itemHeight};
            dis.itemState = position == 1 ? ODS_GRAYED : 0;
            SendMessage(window.hwnd(), WM_DRAWITEM, 0, reinterpret_cast<LParam>(&dis));
            entries.push_back(TextRunsOf(picture));
            ForgetTextRuns(picture);
        }
    };
    painter.MenuBar()->OpenItem(1);
    ASSERT_EQ(entries.size(), 2u);
    ASSERT_EQ(entries[0].size(), 1u);
    EXPECT_EQ(entries[0][0].text, "新游戏(&N)");
    EXPECT_EQ(entries[0][0].rect.left, 2 + 24) << "moved with the entry's place in the popup";
    EXPECT_EQ(entries[0][0].colour, Rgb(0, 64, 0));
    // Disabled: embossed, white one pixel down-right first, grey in place over it.
    ASSERT_EQ(entries[1].size(), 2u);
    EXPECT_EQ(entries[1][0].colour, Rgb(255, 255, 255));
    EXPECT_EQ(entries[1][0].rect.left, 2 + 25);
    EXPECT_EQ(entries[1][1].colour, Rgb(128, 128, 128));
    EXPECT_EQ(entries[1][1].rect.left, 2 + 24);
}

} // namespace
} // namespace pool
