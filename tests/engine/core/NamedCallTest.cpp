// Calls by name with typed arguments: conversions, refusals and the text form scripts use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Each operation records what it received, so narrowing would show in the text.
class Wallet final : public Behaviour {
public:
    // Received values are kept as text in call order. Json writes a whole double as 7.0, so the
    // text also tells a double from an integer.
    std::vector<std::string> got;
    void Pay(double amount) { got.push_back("Pay " + Json(amount).dump()); }
    void Count(int n) { got.push_back("Count " + std::to_string(n)); }
    // The 99999999999 rows need a long of 64 bits.
    void Stamp(long ticks) { got.push_back("Stamp " + std::to_string(ticks)); }
    void Scale(float f) { got.push_back("Scale " + Json(f).dump()); }
    void Move(Vector3 v) { got.push_back("Move " + Json::array({v.x, v.y, v.z}).dump()); }
    void Flag(bool b) { got.push_back(std::string("Flag ") + (b ? "true" : "false")); }
};

}  // namespace

// The listed names are what SendMessage and Invoke look up, and the warnings report them in the
// form Wallet.Count.
FOAM_REFLECT(Wallet)
FOAM_METHODS(Wallet, Pay, Count, Stamp, Scale, Move, Flag)

TEST(NamedCallTest, ArgumentsConvertWithoutLossOrAreRefusedByName) {
    struct Case {
        const char* op;
        MessageArg arg;
        const char* received;  // nullptr: refused
    };
    // Integers widen to double or float, but a floating value is refused by Count and Stamp.
    // 9007199254740993 is 2^53 + 1, which no double can hold, so Pay receives the neighbour ending
    // in 2. Values out of range, such as 99999999999 for an int or 1e300 for a float, are refused
    // and not clamped. Flag takes the integer 1 but not 2.
    const std::vector<Case> cases = {
        {"Pay", MessageArg(1500.25), "Pay 1500.25"},
        {"Pay", MessageArg(0.1), "Pay 0.1"},  // a double keeps its 64 bits
        {"Pay", MessageArg(7), "Pay 7.0"},
        {"Pay", MessageArg(int64_t{9007199254740993LL}), "Pay 9.007199254740992e+15"},
        {"Pay", MessageArg(std::string("5")), nullptr},
        {"Count", MessageArg(int64_t{42}), "Count 42"},
        {"Count", MessageArg(int64_t{99999999999LL}), nullptr},
        {"Count", MessageArg(2.0), nullptr},  // a double never silently becomes an int
        {"Stamp", MessageArg(int64_t{99999999999LL}), "Stamp 99999999999"},
        {"Stamp", MessageArg(3), "Stamp 3"},
        {"Stamp", MessageArg(1.5f), nullptr},
        {"Scale", MessageArg(2.5), "Scale 2.5"},
        {"Scale", MessageArg(1e300), nullptr},
        {"Scale", MessageArg(4), "Scale 4.0"},
        {"Move", MessageArg(Vector3{1, 2, 3}), "Move [1.0,2.0,3.0]"},
        {"Move", MessageArg(1.0f), nullptr},
        {"Flag", MessageArg(1), "Flag true"},
        {"Flag", MessageArg(2), nullptr},
    };
    World world;
    Wallet& w = world.CreateGameObject("Bank").AddComponent<Wallet>();
    for (const Case& c : cases) {
        // The sink is new for each row, so a warning from an earlier refusal cannot satisfy or
        // spoil a later check.
        CaptureLogSink log;
        ScopedLogSink scoped(log);
        w.got.clear();
        // The return value is the number of receivers reached, and a refused argument counts as
        // none.
        int received = w.gameObject().SendMessage(c.op, c.arg);
        if (c.received) {
            EXPECT_EQ(received, 1) << c.op;
            // Comparing the whole vector also catches an operation that was called twice.
            EXPECT_EQ(w.got, std::vector<std::string>{c.received}) << c.op;
            EXPECT_EQ(log.Count(LogLevel::Warning), 0u) << c.op;
        } else {
            EXPECT_EQ(received, 0) << c.op;
            EXPECT_TRUE(w.got.empty()) << c.op << " received " << (w.got.empty() ? "" : w.got[0]);
            EXPECT_TRUE(log.Contains(std::string("Wallet.") + c.op)) << "the warning names the operation " << c.op;
        }
    }
}

TEST(NamedCallTest, TextIsReadAsTheOperationsArgumentType) {
    struct Case {
        const char* text;
        ArgKind kind;
        MessageArg expected;  // empty: refused
    };
    // Overflow is refused for the type asked for: 1e300 is fine as a double but too large for a
    // float, and 99999999999 fits a long but not an int. A vector needs exactly three numbers,
    // with brackets and spaces optional. Only the words shown count as a bool, so "yes" is
    // refused, while a string is taken whole.
    const std::vector<Case> cases = {
        {"1500", ArgKind::Double, MessageArg(1500.0)},
        {"-0.25", ArgKind::Double, MessageArg(-0.25)},
        {"1e300", ArgKind::Double, MessageArg(1e300)},
        {"1e999", ArgKind::Double, {}},
        {"abc", ArgKind::Double, {}},
        {"1e300", ArgKind::Float, {}},
        {"2.5", ArgKind::Float, MessageArg(2.5f)},
        {"12", ArgKind::Int, MessageArg(12)},
        {"99999999999", ArgKind::Int, {}},
        {"1.5", ArgKind::Int, {}},
        {"99999999999", ArgKind::Long, MessageArg(int64_t{99999999999LL})},
        {"99999999999999999999", ArgKind::Long, {}},
        {"1,2,3", ArgKind::Vector3, MessageArg(Vector3{1, 2, 3})},
        {"(0.5, -1, 2)", ArgKind::Vector3, MessageArg(Vector3{0.5f, -1, 2})},
        {"1,2", ArgKind::Vector3, {}},
        {"1,2,3,4", ArgKind::Vector3, {}},
        {"true", ArgKind::Bool, MessageArg(true)},
        {"yes", ArgKind::Bool, {}},
        {"Hello there", ArgKind::String, MessageArg(std::string("Hello there"))},
    };
    for (const Case& c : cases) {
        // Both outputs start fresh for each row, so nothing from an earlier parse can be mistaken
        // for this one's result.
        MessageArg out;
        std::string problem;
        bool ok = ParseMessageArg(c.text, c.kind, out, problem);
        EXPECT_EQ(ok, !c.expected.empty()) << c.text << " as " << ArgKindName(c.kind) << ": " << problem;
        // An accepted text is judged by its value, a refused one by its message, which must quote
        // the offending text.
        if (ok) EXPECT_TRUE(out.value == c.expected.value) << c.text;
        else EXPECT_NE(problem.find(c.text), std::string::npos) << "the problem quotes the text: " << problem;
    }
}

TEST(NamedCallTest, ScheduledCallsCarryTheirArgument) {
    CaptureLogSink log;
    ScopedLogSink scoped(log);
    World world;
    Wallet& w = world.CreateGameObject("Bank").AddComponent<Wallet>();
    EXPECT_TRUE(w.Invoke("Pay", 0.1f, MessageArg(1500.5)));
    // 1 << 40 is 1099511627776, too wide for 32 bits, so the recorded text would show any
    // narrowing on the way through the schedule.
    EXPECT_TRUE(w.InvokeRepeating("Stamp", 0, 0.05f, MessageArg(int64_t{1} << 40)));
    EXPECT_FALSE(w.Invoke("Count", 0, MessageArg(int64_t{1} << 40))) << "refused when scheduled, not when due";
    EXPECT_TRUE(log.Contains("Wallet.Count"));
    // A refused call leaves nothing behind in the schedule.
    EXPECT_FALSE(w.IsInvoking("Count"));
    // Seven frames reach about 0.117 s. Pay is due at 0.1 s, which the sixth frame may just miss
    // through rounding.
    for (int i = 0; i < 7; ++i) world.Step(1.0f / 60);
    w.CancelInvoke();
    // Checked with an assertion that ends the test, because got[0] is read next.
    ASSERT_GE(w.got.size(), 3u);
    EXPECT_EQ(w.got[0], "Stamp 1099511627776");
    // Pay is searched for, not indexed, since a repeat of Stamp falls due at about the same time.
    EXPECT_NE(std::find(w.got.begin(), w.got.end(), "Pay 1500.5"), w.got.end());
}
