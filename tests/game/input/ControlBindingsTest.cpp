// The controls file: good lines rebind, bad ones are reported and keep the default.
#include "game/input/ControlBindings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/TempDir.h"

using namespace engine;
using Action = ControlBindings::Action;

// One Parse call covers the accepted forms together: a whole-line comment, a comment after a
// value, both spellings None and none, a key, a pad button, a number and a boolean.
TEST(ControlBindings, AFileRebindsKeysButtonsAndTheLookSpeed) {
    ControlBindings b;
    std::vector<std::string> problems;
    b.Parse("# mine\n"
            "jump.key = W   # odd, but allowed\n"
            "jump.pad = North\n"
            "attack.pad = None\n"
            "shield.key = none\n"
            "grow.pad = RightShoulder\n"
            "pause.key = Escape\n"
            "look.speed = 240\n"
            "look.invertY = true\n",
            "controls.ini", problems);
    // GoogleTest evaluates the streamed message only when the check fails, so front() is not
    // called on the empty vector here.
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(b.Get(Action::Jump).key, KeyCode::W);
    EXPECT_EQ(b.Get(Action::Jump).pad, std::vector<GamepadButton>{GamepadButton::North});
    EXPECT_TRUE(b.Get(Action::Attack).pad.empty());
    EXPECT_EQ(b.Get(Action::ShieldBooster).key, KeyCode::None);
    EXPECT_EQ(b.Get(Action::Grow).pad, std::vector<GamepadButton>{GamepadButton::RightShoulder});
    EXPECT_EQ(b.Get(Action::Pause).key, KeyCode::Escape);
    EXPECT_EQ(b.Get(Action::Pause).pad, std::vector<GamepadButton>{GamepadButton::Start});  // untouched
    EXPECT_FLOAT_EQ(b.lookSpeed, 240);
    EXPECT_TRUE(b.lookInvertY);
}

TEST(ControlBindings, BadLinesAreReportedAndKeepTheDefault) {
    // An object that has parsed nothing supplies the expected values, so the loop below needs no
    // second copy of the default table.
    const ControlBindings defaults;
    struct Case {
        const char* line;
        const char* problem;
    };
    for (const Case& c : std::vector<Case>{
             {"jump.key = Spcae", "c.ini:1: jump.key: unknown key 'Spcae'; keeping Space"},
             {"jump.pad = South, Z", "c.ini:1: jump.pad: unknown gamepad button 'Z'; keeping South"},
             {"fly.key = F", "c.ini:1: unknown setting 'fly.key'"},
             {"jump.mouse = Mouse0", "c.ini:1: unknown setting 'jump.mouse'"},
             {"jump", "c.ini:1: expected 'NAME = VALUE', got 'jump'"},
             {"look.speed = fast", "c.ini:1: look.speed: expected degrees per second within 10..720, got 'fast'; keeping 120"},
             {"look.speed = 1e9", "c.ini:1: look.speed: expected degrees per second within 10..720"},
             {"look.speed = 90x", "c.ini:1: look.speed: expected degrees"},
             {"look.invertY = yes", "c.ini:1: look.invertY: expected true or false, got 'yes'; keeping false"},
         }) {
        // Each case gets its own bindings and problem list, so a change made by one bad line
        // cannot mask or cause a failure in the next.
        ControlBindings b;
        std::vector<std::string> problems;
        b.Parse(c.line, "c.ini", problems);
        ASSERT_EQ(problems.size(), 1u) << c.line;
        // rfind with start position 0 can match only at the front, which makes this a prefix test.
        // That is why some expected texts above stop early, such as the one for "90x".
        EXPECT_EQ(problems[0].rfind(c.problem, 0), 0u) << problems[0];
        // Casting the index relies on the Action values running from 0 to kActionCount - 1.
        // Checking all of them also catches a bad jump line that changes some other action.
        for (int a = 0; a < ControlBindings::kActionCount; ++a) {
            EXPECT_EQ(b.Get(Action(a)).key, defaults.Get(Action(a)).key) << c.line;
            EXPECT_EQ(b.Get(Action(a)).pad, defaults.Get(Action(a)).pad) << c.line;
        }
        EXPECT_FLOAT_EQ(b.lookSpeed, defaults.lookSpeed);
        EXPECT_EQ(b.lookInvertY, defaults.lookInvertY);
    }
}

TEST(ControlBindings, AnInputBoundTwiceStaysWithTheFirstAction) {
    ControlBindings b;
    std::vector<std::string> problems;
    // Both inputs belong to jump by default, and jump wins although the text never names it. Speed
    // loses South but keeps West from its list, while shield loses its only key. These messages
    // carry no line number, unlike those for a malformed line.
    b.Parse("speed.pad = South, West\nshield.key = Space\n", "c.ini", problems);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0], "c.ini: speed.pad: South is already bound to jump; dropped from speed");
    EXPECT_EQ(problems[1], "c.ini: shield.key: Space is already bound to jump; shield has no key");
    EXPECT_EQ(b.Get(Action::SpeedBooster).pad, std::vector<GamepadButton>{GamepadButton::West});
    EXPECT_EQ(b.Get(Action::Jump).pad, std::vector<GamepadButton>{GamepadButton::South});
    EXPECT_EQ(b.Get(Action::ShieldBooster).key, KeyCode::None);
}

TEST(ControlBindings, LoadReadsTheSaveFolderAndRefusesWhatIsNotAControlsFile) {
    test_support::TempDir dir("foam-controls");
    std::vector<std::string> problems;
    ControlBindings b;
    b.Load(dir.path, problems);  // no file: the defaults, quietly
    EXPECT_TRUE(problems.empty());

    std::string path = dir.path + "/" + ControlBindings::kFileName;
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // Load. Jump takes East, shield's default, before shield's own line moves it to West; a clash
    // check made after each line would report a problem here.
    std::ofstream(path) << "jump.pad = East\r\nshield.pad = West\r\nspeed.pad = North\r\nattack.pad = South\r\n";
    b.Load(dir.path, problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(b.Get(Action::Jump).pad, std::vector<GamepadButton>{GamepadButton::East});

    // One byte over the limit, and made only of comment characters, so nothing but the size can be
    // the reason for the problem.
    std::ofstream(path, std::ios::trunc) << std::string(ControlBindings::kMaxFileBytes + 1, '#');
    ControlBindings big;
    big.Load(dir.path, problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("larger than 64 KB; using the default controls"), std::string::npos) << problems[0];

    // The file has to go first, because a directory cannot be created under a name that is in use.
    // The path then exists but cannot be read as a file, which differs from the quiet case of no
    // file.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    problems.clear();
    big.Load(dir.path, problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("not a regular file"), std::string::npos) << problems[0];
}
