#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/DeskPictures.h"
#include "platform/Desk.h"
#include "table/GameState.h"
#include "table/StrengthMeter.h"
#include "tests/support/RecordingScreen.h"

namespace pool {
namespace {

class StrengthMeterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game = GameState{};
        desk = Desk{};
        LoadDeskPictures(desk);
        game.PowerValue = 0;
        game.PowerDirection = "Right";
    }
    // The bar shows PowerValue columns of the full bar, then the empty one.
    void ExpectBarShows(int value) {
        const DeskPictures& p = desk.pictures;
        for (int x = 0; x < 194; ++x)
            for (int y = 0; y < 13; ++y)
                ASSERT_EQ(p.Picture2.Pixel(x, y), (x < value ? p.Picture1 : p.Picture3).Pixel(x, y))
                    << "value " << value << " at " << x << "," << y;
    }
    test::RecordingScreen screen;
};

TEST_F(StrengthMeterTest, SweepsUpAndDownWithItsNumber) {
    // Values after each step from a fresh rack, for two full sweeps and a bit.
    std::vector<int> values;
    for (int step = 0; step < 97 * 2 + 3; ++step) {
        StepStrengthMeter();
        values.push_back(static_cast<int>(game.PowerValue));
        ASSERT_EQ(desk.StrengthValue[0], desk.StrengthValue[1]);
    }
    EXPECT_EQ(values[0], 2);
    EXPECT_EQ(values[96], 194); // 97 steps up
    EXPECT_EQ(values[97], 192); // the end is shown for one step only
    EXPECT_EQ(values[192], 2);
    EXPECT_EQ(values[193], 0); // 97 steps down
    EXPECT_EQ(values[194], 2); // and up again
    for (int v : values) {
        EXPECT_EQ(v % 2, 0);
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 194);
    }
    EXPECT_EQ(game.PowerDirection, "Right");
}

TEST_F(StrengthMeterTest, NumberIsHalfTheValueWithTwoDigits) {
    struct Case {
        double before;
        const char* direction;
        const char* shown;
        int value;
    } cases[] = {
        {0, "Right", "01", 2},     {16, "Right", "09", 18},   {18, "Right", "10", 20},
        {192, "Right", "97", 194}, {194, "Right", "96", 192}, {2, "Left", "00", 0},
    };
    for (const Case& c : cases) {
        SetUp();
        game.PowerValue = c.before;
        game.PowerDirection = c.direction;
        screen.repaints.clear();
        StepStrengthMeter();
        EXPECT_EQ(game.PowerValue, c.value);
        EXPECT_EQ(desk.StrengthValue[0], c.shown);
        EXPECT_EQ(desk.StrengthValue[1], c.shown);
        ExpectBarShows(c.value);
        // The bar and the number are brought to the screen.
        EXPECT_NE(std::find(screen.repaints.begin(), screen.repaints.end(), RepaintArea::Meter),
                  screen.repaints.end());
        EXPECT_NE(std::find(screen.repaints.begin(), screen.repaints.end(), RepaintArea::StrengthNumber),
                  screen.repaints.end());
    }
}

} // namespace
} // namespace pool
