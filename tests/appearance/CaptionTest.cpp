/*
 * Checks how a custom-painted caption and frame are drawn, hit-tested, pressed and dragged, using
 * a fake window and desktop. Attach() gives the painter two synthetic pictures whose pixel values
 * encode their own coordinates, so a pixel read back from the window names the picture position it
 * was copied from. Messages go in through Send() and leave their effects in the fakes' public
 * fields: painted pixels, posted messages, drawn texts and cursor nudges. The window's surface
 * keeps its last painting, so a changed colour, font or size shows only after a repaint.
 */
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

// Synthetic pictures: every pixel tells where it came from.
uint32_t CaptionPixel(int x, int y) {
    // The row fits in the low byte because the pictures have fewer than 256 rows: (244, 24) gives
    // 0xF418.
    return static_cast<uint32_t>(x << 8 | y);
}
// Bit 23 marks the border picture. The largest caption value is 0x27F2F, for (639, 47), so the two
// pictures share no pixel value.
uint32_t BorderPixel(int x, int y) {
    return 0x800000u | static_cast<uint32_t>(x << 8 | y);
}

Surface CaptionPicture() {
    Surface s(640, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 640; ++x)
            s.SetPixel(x, y, CaptionPixel(x, y));
    return s;
}

Surface BorderPicture() {
    Surface s(70, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 70; ++x)
            s.SetPixel(x, y, BorderPixel(x, y));
    return s;
}

TEST(ComputeHitTestTest, Regions) {
    // A 798 x 578 window with margins 10 / 48 / 10 / 10 and a desktop caption of 19.
    struct Case {
        Point p;
        bool sizable;
        int code;
    };
    // The points pin down which side of an edge is inclusive. At x = 400, y = 10 is still the top
    // border, 11 to 29 (10 + 19) is caption and 30 is client area. The right border begins at 788
    // = 798 - 10 and the bottom one at 568 = 578 - 10. A fixed window gets no sizing codes, so (5,
    // 5) changes from HTTOPLEFT to HTCLIENT.
    const Case cases[] = {
        {{-1, 5}, true, HTCLIENT},     {{400, 578}, true, HTCLIENT},      {{5, 5}, true, HTTOPLEFT},
        {{5, 300}, true, HTLEFT},      {{10, 570}, true, HTBOTTOMLEFT},   {{790, 10}, true, HTTOPRIGHT},
        {{788, 300}, true, HTRIGHT},   {{797, 568}, true, HTBOTTOMRIGHT}, {{400, 10}, true, HTTOP},
        {{400, 568}, true, HTBOTTOM},  {{400, 11}, true, HTCAPTION},      {{400, 29}, true, HTCAPTION},
        {{400, 30}, true, HTCLIENT},   {{19, 20}, true, HTSYSMENU},       {{20, 20}, true, HTCAPTION},
        {{5, 5}, false, HTCLIENT},     {{5, 300}, false, HTCLIENT},       {{400, 3}, false, HTCAPTION},
        {{400, 300}, false, HTCLIENT}, {{400, 570}, false, HTCLIENT},     {{15, 3}, false, HTSYSMENU},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeHitTest(c.p, 798, 578, 10, 48, 10, 10, c.sizable, 19), c.code)
            << c.p.x << "," << c.p.y << (c.sizable ? " sizable" : " fixed");
}

class CaptionTest : public ::testing::Test {
  protected:
    // Colours and font are set before painter.Attach() because attaching already paints a visible
    // window. The arguments 90, 140 and 400 return in the pixel tests as the left piece's width,
    // the right piece's source column and the offset of the inactive caption within the picture.
    void Attach() {
        painter.ActiveCaptionColor = Rgb(255, 255, 255);
        painter.InActiveCaptionColor = Rgb(200, 200, 0);
        painter.CaptionFont = FontSpec{"宋体", 9, false, false, false, false};
        painter.Attach(window, caption, border, 19, 20, 90, 140, 240, 400);
    }
    // The window's picture as it was last painted.
    uint32_t At(int x, int y) const { return window.dc.Pixel(x, y); }
    int W() const { return window.rect.Width(); }
    int H() const { return window.rect.Height(); }
    LParam Screen(int x, int y) const { return MakeLParam(window.rect.left + x, window.rect.top + y); }
    LResult Send(unsigned msg, WParam w, LParam l) { return SendMessage(window.hwnd(), msg, w, l); }
    // Titles are recognised by content alone, so the result holds every painting of the current
    // title since drawn was last cleared, and back() is the latest.
    std::vector<FakePlatform::DrawnText> CaptionTexts() const {
        std::vector<FakePlatform::DrawnText> texts;
        for (const auto& d : platform.drawn)
            if (d.text == window.text)
                texts.push_back(d);
        return texts;
    }

    // Members are destroyed in reverse order, so the painter goes first, while the window, the
    // pictures and the platform still exist. Keep it declared last.
    FakePlatform platform;
    FakeClock clock;
    FakeWindow window;
    Surface caption = CaptionPicture();
    Surface border = BorderPicture();
    cNeoCaption painter;
};

TEST_F(CaptionTest, AttachFramesTheWindowAndDetachGivesItBack) {
    window.menu = 0x500;
    // The handle needs an entry, even an empty one, or the fake's IsMenu() would not accept it.
    platform.menus[0x500] = {};
    WindowProcedure* own = window.Procedure();
    Attach();
    EXPECT_TRUE(window.ownFrame);
    EXPECT_EQ((std::array{window.frameLeft, window.frameTop, window.frameRight, window.frameBottom}),
              (std::array{10, 48, 10, 10}));
    // The property holds the address of the INCAreaModifier base, which need not equal the address
    // of the painter itself; hence the static_cast before the conversion to an integer.
    EXPECT_EQ(window.GetProp(kImplementationProp),
              reinterpret_cast<std::intptr_t>(static_cast<INCAreaModifier*>(&painter)));
    EXPECT_TRUE(platform.keyboardHook);
    EXPECT_TRUE(painter.Host()->WindowActive()) << "a visible window is painted active at once";
    EXPECT_GT(window.redraws, 0);

    // The first cursor message takes the standard menu off the window.
    window.onDefault = [&](unsigned msg, WParam, LParam) {
        if (msg == WM_SETCURSOR) {
            EXPECT_EQ(window.style & WS_VISIBLE, 0u) << "the old procedure sees a hidden window";
        }
    };
    // The check in onDefault runs inside this call, while the window's own procedure has the
    // message. The visible bit must be back by the time Send() returns.
    Send(WM_SETCURSOR, window.hwnd(), MakeLParam(HTCAPTION, WM_MOUSEMOVE));
    EXPECT_NE(window.style & WS_VISIBLE, 0u);
    EXPECT_EQ(window.menu, 0);

    painter.Detach();
    EXPECT_FALSE(window.ownFrame);
    EXPECT_EQ(window.menu, 0x500) << "the menu is back";
    // The fake adds 20 to the top only while a menu is set, so this value also shows that the menu
    // was restored before the frame was calculated again.
    EXPECT_EQ(window.frameTop, 20) << "the standard caption and its menu bar";
    EXPECT_EQ(window.Procedure(), own);
    EXPECT_TRUE(window.Props().empty());
    EXPECT_FALSE(platform.keyboardHook);
}

TEST_F(CaptionTest, CaptionButtonRectangles) {
    struct Case {
        uint32_t style;
        int close, max, min; // lefts relative to the window width; 0 for none
    };
    const Case cases[] = {
        {WS_SYSMENU | WS_MINIMIZEBOX, 25, 0, 45}, // the table window
        {WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 25, 45, 65},
        {WS_SYSMENU, 25, 0, 0},
        {WS_MINIMIZEBOX, 0, 0, 25},
    };
    // Buttons are placed from the right edge in steps of 20, and an absent one leaves no gap. At
    // width 798 close spans 773 to 793; minimise spans 753 to 773 without a maximise button and
    // 733 to 753 with one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        window.style = WS_VISIBLE | c.style;
        Attach();
        const auto check = [&](Rect r, int fromRight) {
            if (fromRight == 0) {
                EXPECT_EQ(r, Rect{});
                return;
            }
            EXPECT_EQ(r, (Rect{W() - fromRight, 5, W() - fromRight + 20, 25}));
        };
        check(painter.CloseButton(), c.close);
        check(painter.MaximizeButton(), c.max);
        check(painter.MinimizeButton(), c.min);
        painter.Detach();
    }
}

TEST_F(CaptionTest, ComposedCaptionFromThePicture) {
    window.text.clear(); // the caption pixels alone
    Attach();
    const int r = W() - 100;
    // Buttons are tested first because they lie over the right piece. Their images are 19 columns
    // wide in a 20-wide rectangle, so the last column shows the caption behind, and they ignore o
    // because both states use the same images. The middle repeats 52 source columns: x = 141 reads
    // o + 142 and x = 142 starts again at o + 91.
    const auto expected = [&](int x, int y, int o) -> uint32_t {
        const Rect close = painter.CloseButton(), minimize = painter.MinimizeButton();
        if (close.Contains({x, y}) && x < close.left + 19)
            return CaptionPixel(241 + x - close.left, y - 5);
        if (minimize.Contains({x, y}) && x < minimize.left + 19)
            return CaptionPixel(297 + x - minimize.left, y - 5);
        if (x < 90)
            return CaptionPixel(o + x, y);
        if (x < r)
            return CaptionPixel(o + 91 + (x - 90) % 52, y);
        return CaptionPixel(o + 140 + x - r, y);
    };
    for (int o : {0, 400}) {
        SCOPED_TRACE(o);
        if (o == 400)
            Send(WM_NCACTIVATE, 0, 0);
        // Every pixel is compared, but only the first four differences are reported, so a shifted
        // picture does not flood the output.
        int wrong = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < W(); ++x)
                if (At(x, y) != expected(x, y, o) && ++wrong < 5)
                    ADD_FAILURE() << "caption pixel " << x << "," << y << " is " << std::hex << At(x, y)
                                  << " not " << expected(x, y, o);
    }
}

TEST_F(CaptionTest, FrameFromTheBorderPicture) {
    Attach();
    int wrong = 0;
    // The bottom strip is decided first, so the corners win over the sides. Side pieces repeat
    // every 10 rows from row 48, and the bottom piece every 10 columns from column 10: x = 401
    // gives (401 - 10) % 10 = 1, source column 31. Columns 100 and 401 count only in the bottom
    // strip.
    for (int y = 48; y < H(); ++y)
        for (int x : {0, 9, 3, W() - 10, W() - 1, 100, 401}) {
            uint32_t want = 0;
            if (y >= H() - 10)
                want = x < 10          ? BorderPixel(20 + x, y - (H() - 10))
                       : x >= W() - 10 ? BorderPixel(60 + x - (W() - 10), y - (H() - 10))
                                       : BorderPixel(30 + (x - 10) % 10, y - (H() - 10));
            else if (x < 10)
                want = BorderPixel(x, (y - 48) % 10);
            else if (x >= W() - 10)
                want = BorderPixel(40 + x - (W() - 10), (y - 48) % 10);
            else
                continue; // client area
            if (At(x, y) != want && ++wrong < 5)
                ADD_FAILURE() << "frame pixel " << x << "," << y << " is " << std::hex << At(x, y) << " not "
                              << want;
        }
}

TEST_F(CaptionTest, CaptionTextPlaceColourWeightAndNarrowWindows) {
    Attach();
    auto texts = CaptionTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back().rect, (Rect{92, 11, W() - 96, 29}));
    EXPECT_EQ(texts.back().colour, Rgb(255, 255, 255));
    EXPECT_EQ(texts.back().font.weight, 700) << "active: bold";
    // 9 * 96 / 72 = 12; the minus sign asks for a character height rather than a cell height.
    EXPECT_EQ(texts.back().font.height, -12) << "9 points at 96 pixels an inch";
    EXPECT_EQ(texts.back().font.faceName, "宋体");
    // DT_VCENTER is in the mask but not in the expected value, which proves that it is absent.
    EXPECT_EQ(texts.back().format & (DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX | DT_VCENTER),
              DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    // The text block starts at the top of its rectangle. Vertical centring would move its 16 rows
    // down to start at 12 and leave this pixel unpainted by text.
    EXPECT_EQ(At(92, 11), 0xFFFFFFu);

    Send(WM_NCACTIVATE, 0, 0);
    EXPECT_EQ(CaptionTexts().back().colour, Rgb(200, 200, 0));
    EXPECT_EQ(CaptionTexts().back().font.weight, 400) << "inactive: the font's own weight";
    painter.CaptionFont.bold = true;
    window.RedrawFrame();
    EXPECT_EQ(CaptionTexts().back().font.weight, 700);

    // The title needs a width of at least 201. At 201 the right piece starts at 101 by itself; at
    // 200 and 120 it would start at 100 and 20, so the lower bound holds it at 101. Source column
    // 540 is 400 + 140, since the caption is still inactive here.
    for (int width : {201, 200, 120}) {
        SCOPED_TRACE(width);
        platform.drawn.clear();
        window.rect.right = window.rect.left + width;
        window.RedrawFrame();
        EXPECT_EQ(CaptionTexts().size(), width >= 201 ? 1u : 0u);
        // The right piece never starts left of 101.
        EXPECT_EQ(At(std::max(width - 100, 101), 2), CaptionPixel(540, 2));
    }
}

TEST_F(CaptionTest, CaptionButtonsPressAndRelease) {
    Attach();
    const Rect close = painter.CloseButton(), minimize = painter.MinimizeButton();
    // The pressed image lies 20 rows below the normal one: row 4 of the button reads source row 4
    // normally and row 24 when pressed. One pixel therefore tells the states apart.
    const auto pressedImage = [&](Rect r, int column) {
        return At(r.left + 3, r.top + 4) == CaptionPixel(column + 3, 24);
    };

    // Over a button the hit code is the system menu's, so no drag starts.
    EXPECT_EQ(Send(WM_NCHITTEST, 0, Screen(close.left + 5, 10)), HTSYSMENU);
    EXPECT_EQ(Send(WM_NCHITTEST, 0, Screen(20, 20)), HTSYSMENU) << "the logo";
    EXPECT_EQ(Send(WM_NCHITTEST, 0, Screen(300, 20)), HTCAPTION);
    EXPECT_EQ(Send(WM_NCHITTEST, 0, Screen(300, 40)), HTCLIENT) << "the menu band";

    // Pressed and released on the close button: close.
    Send(WM_NCHITTEST, 0, Screen(close.left + 5, 10));
    Send(WM_NCLBUTTONDOWN, HTSYSMENU, Screen(close.left + 5, 10));
    EXPECT_TRUE(pressedImage(close, 241));
    EXPECT_TRUE(window.posted.empty());
    // The release point differs from the press point but is still inside the rectangle, which is
    // all a click needs.
    Send(WM_NCLBUTTONUP, HTSYSMENU, Screen(close.left + 6, 11));
    ASSERT_EQ(window.posted.size(), 1u);
    EXPECT_EQ(window.posted[0], std::make_tuple(WM_SYSCOMMAND, WParam{SC_CLOSE}, LParam{0}));
    EXPECT_FALSE(pressedImage(close, 241));
    EXPECT_EQ(window.Calls(WM_NCLBUTTONDOWN), 0) << "a pressed button ends the message";

    // Pressed on minimise, moved off (shown normal), released in the caption: nothing.
    window.posted.clear();
    Send(WM_NCHITTEST, 0, Screen(minimize.left + 5, 10));
    Send(WM_NCLBUTTONDOWN, HTSYSMENU, Screen(minimize.left + 5, 10));
    EXPECT_TRUE(pressedImage(minimize, 297));
    Send(WM_NCHITTEST, 0, Screen(300, 10));
    EXPECT_FALSE(pressedImage(minimize, 297));
    Send(WM_NCLBUTTONUP, HTCAPTION, Screen(300, 10));
    EXPECT_TRUE(window.posted.empty());

    // Released on minimise after pressing it: minimise.
    Send(WM_NCLBUTTONDOWN, HTSYSMENU, Screen(minimize.left + 5, 10));
    Send(WM_NCLBUTTONUP, HTSYSMENU, Screen(minimize.left + 5, 10));
    ASSERT_EQ(window.posted.size(), 1u);
    EXPECT_EQ(std::get<1>(window.posted[0]), SC_MINIMIZE);

    // The logo goes to the old procedure with the hit code.
    Send(WM_NCHITTEST, 0, Screen(20, 20));
    Send(WM_NCLBUTTONDOWN, HTSYSMENU, Screen(20, 20));
    // The count is over the whole test, so it also shows that neither press on minimise reached
    // the window's own procedure.
    EXPECT_EQ(window.Calls(WM_NCLBUTTONDOWN), 1);
}

TEST_F(CaptionTest, DraggingTheCaptionMovesTheWindow) {
    Attach();
    platform.cursor = {window.rect.left + 300, window.rect.top + 15};
    ASSERT_EQ(Send(WM_NCHITTEST, 0, Screen(300, 15)), HTCAPTION);
    platform.leftDown = true;
    int passes = 0;
    // Each pass moves the cursor by (3, 2), and the fourth also releases the button.
    platform.onPassEvents = [&] {
        platform.cursor.x += 3;
        platform.cursor.y += 2;
        if (++passes == 4)
            platform.leftDown = false;
    };
    const Rect before = window.rect;
    Send(WM_NCLBUTTONDOWN, HTCAPTION, Screen(300, 15));
    // Three passes count, 3 * 3 = 9 across and 3 * 2 = 6 down; the step made together with the
    // release is not followed. The nudge of -1 is not taken for dragging either, or the window
    // would end one pixel short.
    EXPECT_EQ(window.rect.left - before.left, 9) << "moves until the button is up";
    EXPECT_EQ(window.rect.top - before.top, 6);
    EXPECT_EQ(window.rect.Width(), before.Width());
    ASSERT_EQ(platform.nudges.size(), 1u);
    EXPECT_EQ(platform.nudges[0], (Point{-1, -1}));

    // With the desktop moving it, the program leaves the window alone.
    platform.systemMove = true;
    // passes is already 4 here, so onPassEvents would not release the button again. The call
    // returns only if the program does not wait for the release itself.
    platform.leftDown = true;
    Send(WM_NCLBUTTONDOWN, HTCAPTION, Screen(300, 15));
    EXPECT_EQ(window.rect.left - before.left, 9);
    EXPECT_EQ(platform.nudges[1], (Point{1, 1})) << "the nudge alternates";
}

TEST_F(CaptionTest, ColourSettingsAreTranslated) {
    struct Case {
        ColorRef setting, plain;
    };
    const Case cases[] = {
        {Rgb(1, 2, 3), Rgb(1, 2, 3)},
        {0x80000000u + COLOR_ACTIVECAPTION, Rgb(0, 0, 128)},
        {0x80000000u + COLOR_BTNFACE, Rgb(192, 192, 192)},
        {0x02000000u | Rgb(9, 8, 7), Rgb(9, 8, 7)},
        {0x80000000u + 99, 0xFFFFFFFFu},
        {0x7F000000u, 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranslateColor(c.setting), c.plain) << std::hex << c.setting;
    painter.ActiveCaptionColor = 0;
    Attach();
    // This must follow Attach(), which sets the colour to white. The new setting is picked up at
    // the next repaint without attaching again.
    painter.ActiveCaptionColor = 0x80000000u + COLOR_ACTIVECAPTION;
    window.RedrawFrame();
    EXPECT_EQ(CaptionTexts().back().colour, Rgb(0, 0, 128));
}

TEST_F(CaptionTest, WithoutItsPainterTheHostPaintsAPlainFrame) {
    Attach();
    // The host looks up its painter through this property, so removing it leaves the host attached
    // with nothing to delegate to.
    window.RemoveProp(kImplementationProp);
    window.RedrawFrame();
    // Surface pixels hold red in the high byte while a ColorRef holds it in the low one, so Rgb(0,
    // 0, 128) is read back as 0x000080.
    EXPECT_EQ(At(300, 15), 0x000080u) << "active caption colour";
    EXPECT_EQ(At(5, 300), 0xC0C0C0u) << "button face frame";
    EXPECT_EQ(At(300, H() - 3), 0xC0C0C0u);
    EXPECT_EQ(Send(WM_NCHITTEST, 0, Screen(300, 15)), HTCAPTION);
}

} // namespace
} // namespace pool
