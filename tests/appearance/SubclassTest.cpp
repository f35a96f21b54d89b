#include "appearance/Subclass.h"

#include <gtest/gtest.h>
#include <memory>

#include "tests/appearance/FakeWindowSystem.h"

namespace pool {
namespace {

using testing::FakeWindow;

constexpr unsigned kMsg = 1000;

// A handler that writes its name into a shared log and answers a fixed result.
class LoggingHandler : public ISubclass {
  public:
    LoggingHandler(std::string name, int response, LResult result, std::vector<std::string>& log)
        : name_(std::move(name)), response_(response), result_(result), log_(log) {}
    int MsgResponse() override { return response_; }
    LResult WindowProc(Handle, unsigned iMsg, WParam, LParam) override {
        log_.push_back(name_ + ":" + std::to_string(iMsg) + ":" + std::to_string(CurrentMessage()));
        return result_;
    }

  private:
    std::string name_;
    int response_;
    LResult result_;
    std::vector<std::string>& log_;
};

class SubclassTest : public ::testing::Test {
  protected:
    SubclassTest() {
        window.defaultResults[kMsg] = 77;
        window.onDefault = [this](unsigned msg, WParam, LParam) {
            log.push_back("old:" + std::to_string(msg));
        };
    }
    LResult Send(unsigned msg = kMsg) { return SendMessage(window.hwnd(), msg, 1, 2); }
    std::string Prop(const std::string& name) const {
        return window.HasProp(name) ? std::to_string(window.GetProp(name)) : "-";
    }

    FakeWindow window;
    std::vector<std::string> log;
};

TEST_F(SubclassTest, CallOrdersOfTheThreeResponses) {
    struct Case {
        const char* what;
        int first, second; // responses; -1 for no second handler
        std::vector<std::string> order;
        LResult result;
    };
    const std::string m = std::to_string(kMsg);
    const Case cases[] = {
        {"before, then another",
         ResponseBefore,
         ResponseConsume,
         {"old:" + m, "A:" + m + ":" + m, "B:" + m + ":" + m},
         2},
        {"after alone", ResponseAfter, -1, {"A:" + m + ":" + m, "old:" + m}, 77},
        {"consume alone", ResponseConsume, -1, {"A:" + m + ":" + m}, 1},
        {"two that consume", ResponseConsume, ResponseConsume, {"A:" + m + ":" + m, "B:" + m + ":" + m}, 2},
        {"consume, then after",
         ResponseConsume,
         ResponseAfter,
         {"A:" + m + ":" + m, "B:" + m + ":" + m, "old:" + m},
         77},
        {"before, then after: the old procedure runs once",
         ResponseBefore,
         ResponseAfter,
         {"old:" + m, "A:" + m + ":" + m, "B:" + m + ":" + m},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        FakeWindow fresh;
        fresh.defaultResults[kMsg] = 77;
        fresh.onDefault = [this](unsigned msg, WParam, LParam) {
            log.push_back("old:" + std::to_string(msg));
        };
        LoggingHandler a("A", c.first, 1, log), b("B", c.second, 2, log);
        AttachMessage(&a, fresh.hwnd(), kMsg);
        if (c.second >= 0)
            AttachMessage(&b, fresh.hwnd(), kMsg);
        EXPECT_EQ(SendMessage(fresh.hwnd(), kMsg, 0, 0), c.result);
        EXPECT_EQ(log, c.order);
        DetachMessage(&a, fresh.hwnd(), kMsg);
        DetachMessage(&b, fresh.hwnd(), kMsg);
    }
}

TEST_F(SubclassTest, MessagesWithoutHandlersGoToTheOldProcedure) {
    LoggingHandler a("A", ResponseConsume, 1, log);
    AttachMessage(&a, window.hwnd(), kMsg);
    window.defaultResults[kMsg + 1] = 5;
    EXPECT_EQ(Send(kMsg + 1), 5);
    EXPECT_EQ(log, std::vector<std::string>{"old:" + std::to_string(kMsg + 1)});
    DetachMessage(&a, window.hwnd(), kMsg);
}

TEST_F(SubclassTest, RecordsLiveInPropertiesAndTheLastDetachRestoresTheWindow) {
    WindowProcedure* own = window.Procedure();
    const Handle h = window.hwnd();
    const std::string hs = std::to_string(h);
    LoggingHandler a("A", ResponseConsume, 1, log), b("B", ResponseConsume, 2, log),
        c("C", ResponseConsume, 3, log);
    AttachMessage(&a, h, kMsg);
    AttachMessage(&b, h, kMsg);
    AttachMessage(&c, h, kMsg);
    AttachMessage(&a, h, kMsg + 1);
    EXPECT_NE(window.Procedure(), own);
    EXPECT_EQ(window.GetProp(hs), reinterpret_cast<std::intptr_t>(own));
    EXPECT_EQ(Prop("C" + hs), "4");
    EXPECT_EQ(Prop(hs + "#1000C"), "3");
    EXPECT_EQ(window.GetProp(hs + "#1000#2"), reinterpret_cast<std::intptr_t>(&b));
    EXPECT_EQ(Prop(hs + "#1001C"), "1");

    // Taking out the middle handler moves the last one down.
    DetachMessage(&b, h, kMsg);
    EXPECT_EQ(Prop(hs + "#1000C"), "2");
    EXPECT_EQ(window.GetProp(hs + "#1000#2"), reinterpret_cast<std::intptr_t>(&c));
    EXPECT_FALSE(window.HasProp(hs + "#1000#3"));
    EXPECT_EQ(Send(), 3);
    EXPECT_EQ(log, (std::vector<std::string>{"A:1000:1000", "C:1000:1000"}));

    DetachMessage(&a, h, kMsg);
    DetachMessage(&c, h, kMsg);
    EXPECT_EQ(Prop("C" + hs), "1");
    DetachMessage(&a, h, kMsg + 1);
    EXPECT_EQ(window.Procedure(), own);
    EXPECT_FALSE(window.HasProp(hs));
    EXPECT_FALSE(window.HasProp("C" + hs));
    EXPECT_EQ(Send(), 77);
}

TEST_F(SubclassTest, DetachingAPairThatIsNotAttachedChangesNothing) {
    LoggingHandler a("A", ResponseConsume, 1, log), b("B", ResponseConsume, 2, log);
    AttachMessage(&a, window.hwnd(), kMsg);
    const auto before = window.Props();
    DetachMessage(&b, window.hwnd(), kMsg);
    DetachMessage(&a, window.hwnd(), kMsg + 1);
    EXPECT_EQ(window.Props(), before);
    EXPECT_EQ(Send(), 1);
    DetachMessage(&a, window.hwnd(), kMsg);
    FakeWindow untouched;
    DetachMessage(&a, untouched.hwnd(), kMsg);
    EXPECT_TRUE(untouched.Props().empty());
}

TEST_F(SubclassTest, ErrorsCarryNumberSourceAndTextAndChangeNothing) {
    LoggingHandler a("A", ResponseConsume, 1, log);
    AttachMessage(&a, window.hwnd(), kMsg);
    Handle gone = 0;
    {
        FakeWindow destroyed;
        gone = destroyed.hwnd();
    }
    FakeWindow external, refusing;
    external.processId = window.processId + 1;
    refusing.refuseProcedure = true;

    struct Case {
        Handle hwnd;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {gone, 13083, "Invalid window"},
        {external.hwnd(), 13084, "Can't modify external window"},
        {refusing.hwnd(), 13081, "Can't subclass window"},
        {window.hwnd(), 13082, "Message already handled by another class"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const auto before = window.Props();
        try {
            AttachMessage(&a, c.hwnd, kMsg);
            ADD_FAILURE() << "no error";
        } catch (const AppearanceError& e) {
            EXPECT_EQ(e.Code(), c.code);
            EXPECT_EQ(e.Number(), static_cast<int32_t>(0x80040000u + static_cast<uint32_t>(c.code)));
            EXPECT_STREQ(e.what(), c.text);
            EXPECT_TRUE(e.Source().ends_with(".WindowProc")) << e.Source();
            EXPECT_GT(e.Source().size(), std::string(".WindowProc").size());
        }
        EXPECT_EQ(window.Props(), before);
    }
    EXPECT_TRUE(external.Props().empty());
    EXPECT_TRUE(refusing.Props().empty());
    EXPECT_EQ(AppearanceError(13651).what(), std::string("No more than 10 timers allowed per class"));
    EXPECT_EQ(AppearanceError(13652).what(), std::string("Can't create system timer"));

    // The refused second attachment left the count alone: one detach restores.
    DetachMessage(&a, window.hwnd(), kMsg);
    EXPECT_FALSE(window.HasProp("C" + std::to_string(window.hwnd())));
}

// A handler whose answer depends on the message and that calls the old
// procedure itself.
class OldCaller : public ISubclass {
  public:
    int MsgResponse() override { return CurrentMessage() == kMsg ? ResponseConsume : ResponseAfter; }
    LResult WindowProc(Handle hwnd, unsigned iMsg, WParam wParam, LParam lParam) override {
        return CallOldWindowProc(hwnd, iMsg, wParam, lParam) + 1;
    }
};

TEST_F(SubclassTest, HandlersReadTheMessageAndCallTheOldProcedure) {
    OldCaller handler;
    AttachMessage(&handler, window.hwnd(), kMsg);
    AttachMessage(&handler, window.hwnd(), kMsg + 1);
    window.defaultResults[kMsg + 1] = 10;
    EXPECT_EQ(Send(kMsg), 78);     // consume: its own call, plus one
    EXPECT_EQ(Send(kMsg + 1), 10); // after: the old procedure runs again and is returned
    EXPECT_EQ(window.Calls(kMsg + 1), 2);
    DetachMessage(&handler, window.hwnd(), kMsg);
    DetachMessage(&handler, window.hwnd(), kMsg + 1);
}

} // namespace
} // namespace pool
