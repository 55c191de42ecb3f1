/*
 * Checks the two parsers behind a run: ParseCommandLine takes a list of arguments,
 * ParseScenarioScript takes script text and the file name to quote in its messages. Each returns a
 * result that tests false when the input is refused and leaves the reason in the caller's `error`.
 * Good input is checked field by field. Bad input sits in tables that pair it with the expected
 * wording, so a reworded message has to be changed here too.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/ScenarioScript.h"

using namespace foam;

TEST(CommandLine, ParsesEveryFlag) {
    std::string error;
    // The list carries no program name: its first element is already a flag. --script passes here
    // because --headless is in the same list; the table of bad flags shows it refused alone.
    auto o = ParseCommandLine({"--headless", "--frames", "300", "--dt", "0.02", "--seed", "7", "--save-dir", "d",
                               "--scene", "Game", "--dump", "x.json", "--width", "720", "--height", "1280",
                               "--screenshot", "shot.png", "--script", "s.txt", "--assets", "art", "--portrait"},
                              error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_FALSE(o->help);
    EXPECT_EQ(o->frames, 300);
    EXPECT_FLOAT_EQ(o->dt, 0.02f);
    EXPECT_EQ(o->seed, 7u);
    EXPECT_EQ(o->saveDir, "d");
    EXPECT_EQ(o->scene, "Game");
    EXPECT_EQ(o->dumpFile, "x.json");
    EXPECT_EQ(o->width, 720);
    EXPECT_EQ(o->height, 1280);
    EXPECT_EQ(o->screenshotFile, "shot.png");
    EXPECT_EQ(o->scriptFile, "s.txt");
    EXPECT_EQ(o->assetsDir, "art");
    // assetsDir alone cannot tell a typed folder from the default one, so assetsGiven records that
    // the flag was present; the empty command line below leaves it false.
    EXPECT_TRUE(o->assetsGiven);
    EXPECT_TRUE(o->portrait);

    // --ads delay takes a further argument, and the two are stored as one string: "delay" and
    // "2.5" become "delay 2.5". --host-command may be repeated; its values are kept in order, with
    // the space inside each one untouched.
    auto host = ParseCommandLine({"--ads", "delay", "2.5", "--host-command", "SetPlatform Oppo", "--host-command",
                                  "Reward True"},
                                 error);
    ASSERT_TRUE(host) << error;
    EXPECT_EQ(host->ads, "delay 2.5");
    EXPECT_EQ(host->hostCommands, (std::vector<std::string>{"SetPlatform Oppo", "Reward True"}));

    auto defaults = ParseCommandLine({}, error);
    ASSERT_TRUE(defaults) << error;
    EXPECT_FALSE(defaults->headless);
    EXPECT_EQ(defaults->frames, -1);
    EXPECT_FLOAT_EQ(defaults->dt, 1.0f / 60.0f);
    EXPECT_EQ(defaults->seed, 1u);
    EXPECT_EQ(defaults->assetsDir, "assets");
    EXPECT_FALSE(defaults->assetsGiven);
    EXPECT_FALSE(defaults->portrait);
    // "--flag=value" is the same as "--flag value".
    auto inlined = ParseCommandLine({"--frames=10", "--scene=Game", "--verbose", "--width=640"}, error);
    ASSERT_TRUE(inlined) << error;
    EXPECT_EQ(inlined->frames, 10);
    EXPECT_EQ(inlined->scene, "Game");
    EXPECT_EQ(inlined->width, 640);
    EXPECT_TRUE(inlined->verbose);
    EXPECT_FALSE(defaults->verbose);

    auto help = ParseCommandLine({"--help"}, error);
    ASSERT_TRUE(help) << error;
    EXPECT_TRUE(help->help);
}

TEST(CommandLine, RejectsBadFlagsWithAReason) {
    struct Case {
        std::vector<std::string> args;
        // Part of the message only, found anywhere in it, so the words around it may change
        // without breaking the row.
        const char* fragment;
    };
    // "12x" starts like a number, so the whole text must be checked, not just its leading digits.
    // "nan" is neither below nor above a bound, so a check that only rejects values outside the
    // range would let it through. "--frames=" has an empty value, which counts as none.
    for (const auto& c : std::vector<Case>{{{"--bogus"}, "unknown flag '--bogus'"},
                                           {{"--frames"}, "--frames needs a value"},
                                           {{"--frames", "-3"}, "whole number"},
                                           {{"--frames", "12x"}, "whole number"},
                                           {{"--dt", "0"}, "(0, 0.25]"},
                                           {{"--dt", "nan"}, "(0, 0.25]"},
                                           {{"--seed", "-1"}, "non-negative"},
                                           {{"--width", "5"}, "16..16384"},
                                           {{"--script", "s.txt"}, "add --headless"},
                                           {{"--ads", "sometimes"}, "none of instant, delay S, skip, fail"},
                                           {{"--ads", "delay"}, "--ads delay needs seconds"},
                                           {{"--ads", "delay", "-2"}, "from 0 to 600"},
                                           {{"--host-command"}, "--host-command needs a value"},
                                           {{"--frames="}, "--frames needs a value"},
                                           {{"--frames=x"}, "whole number"},
                                           {{"--headless=1"}, "--headless takes no value"}}) {
        std::string error;
        EXPECT_FALSE(ParseCommandLine(c.args, error)) << c.args[0];
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
}

TEST(ScenarioScript, ParsesCommandsAndComments) {
    std::string error;
    // Nine lines give seven commands: the first is a comment and the seventh is blank. A "#" opens
    // a comment in "# forward", yet "#Player" is an object path and has to survive.
    auto s = ParseScenarioScript("# start\nwait 1.5\nstick 0 1   # forward\nexpect #Player.position == [0, 5, 0]\n"
                                 "host ShowBanner  now \ncall @Stats Revive\n\nframes 10\n"
                                 "until 2.5 #Player.localScale == [2, 2, 2]\n",
                                 "s.txt", error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->commands.size(), 7u);
    EXPECT_EQ(s->commands[0].kind, ScriptCommand::Kind::Wait);
    EXPECT_DOUBLE_EQ(s->commands[0].number[0], 1.5);
    EXPECT_EQ(s->commands[1].args.size(), 2u);
    EXPECT_EQ(s->commands[2].args[0], "#Player.position");
    // The bracketed vector is one argument in spite of its spaces: args[0] is the path, args[1]
    // the comparison and args[2] the value.
    EXPECT_EQ(s->commands[2].args[2], "[0, 5, 0]");
    // host keeps the rest of its line as a single argument: the double space inside stays, the
    // trailing one is trimmed.
    EXPECT_EQ(s->commands[3].args[0], "ShowBanner  now");
    EXPECT_EQ(s->commands[5].line, 8);
    EXPECT_DOUBLE_EQ(s->commands[6].number[0], 2.5);
    // The value sits one place later than in expect, because the time limit comes before the path.
    EXPECT_EQ(s->commands[6].args[3], "[2, 2, 2]");
}

TEST(ScenarioScript, TeleportIsAbsoluteOrRelativeToAnObject) {
    std::string error;
    auto s = ParseScenarioScript("teleport 1 2 3\nteleport /Course/Gate2 0 -1 -4\n", "s.txt", error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->commands.size(), 2u);
    EXPECT_EQ(s->commands[0].path, "");
    EXPECT_EQ(s->commands[1].path, "/Course/Gate2");
    // The path is stored apart and does not shift the numbers: X is still number[0].
    EXPECT_DOUBLE_EQ(s->commands[1].number[0], 0);
    EXPECT_DOUBLE_EQ(s->commands[1].number[1], -1);
    EXPECT_DOUBLE_EQ(s->commands[1].number[2], -4);
}

TEST(ScenarioScript, BadLinesNameTheLine) {
    struct Case {
        const char* text;
        // The start of the expected message, with file name and line; a row may stop before the
        // wording it does not depend on.
        const char* message;
    };
    // The first row fails on its second line and must say s.txt:2. Several rows hold numbers that
    // are valid as a double but too large for the game: 1e39 is beyond the largest float, about
    // 3.4e38, and -2147483649 is one below the smallest 32-bit int.
    for (const auto& c : std::vector<Case>{{"wait 1\nfly 3\n", "s.txt:2: unknown command 'fly'"},
                                           {"wait x\n", "s.txt:1: wait: seconds must be a number, got 'x'"},
                                           {"stick 2 0\n", "s.txt:1: stick: each axis must be within -1..1"},
                                           {"frames 1.5\n", "s.txt:1: frames: expected a whole number of frames"},
                                           {"hold W maybe\n", "s.txt:1: hold: expected 'on' or 'off'"},
                                           {"expect @Stats.lives =< 3\n", "s.txt:1: expect: unknown comparison '=<'"},
                                           {"expect Stats 3 4\n", "s.txt:1: expect: expected PATH.FIELD"},
                                           {"click Canvas\n", "s.txt:1: click: expected a path"},
                                           {"teleport Gate 0 0 1\n", "s.txt:1: teleport: expected a path"},
                                           {"teleport /Gate 0 x 1\n", "s.txt:1: teleport: Y must be a number, got 'x'"},
                                           {"ads later\n", "s.txt:1: ads: expected instant, delay S, skip or fail"},
                                           {"jump now\n", "s.txt:1: jump takes 0 argument(s), got 1"},
                                           {"pad A\n", "s.txt:1: pad: unknown button 'A'"},
                                           {"pad South later\n", "s.txt:1: pad: expected 'on' or 'off'"},
                                           {"padstick 0 1 0\n", "s.txt:1: padstick takes 4 argument(s), got 3"},
                                           {"padstick 0 1 1.5 0\n", "s.txt:1: padstick: each axis must be within"},
                                           {"padstick 0 x 0 0\n", "s.txt:1: padstick: LY must be a number"},
                                           // Numbers the game cannot take as they are written.
                                           {"frames 1e300\n", "s.txt:1: frames: the frame count is out of range"},
                                           {"wait 1\nwait 1e300\n", "s.txt:2: wait: seconds is out of range"},
                                           {"drag 10 0 1e300\n", "s.txt:1: drag: seconds is out of range"},
                                           {"drag 1e300 0 1\n", "s.txt:1: drag: DX is out of range"},
                                           {"teleport 0 1e39 0\n", "s.txt:1: teleport: Y is out of range"},
                                           {"slider /S 1e39\n", "s.txt:1: slider: the value is out of range"},
                                           {"ads delay 1e300\n", "s.txt:1: ads delay: seconds must be a number"},
                                           {"call #Player UpdateSpeed 99999999999\n",
                                            "s.txt:1: call: the argument '99999999999' does not fit a 32-bit int"},
                                           {"call #Player UpdateSpeed -2147483649\n", "s.txt:1: call: the argument"},
                                           {"call #Player Move 1e39\n", "s.txt:1: call: the argument '1e39' is out of"},
                                           {"call #Player Move inf\n", "s.txt:1: call: the argument 'inf' is out of"},
                                           {"until soon #Player.hp == 3\n", "s.txt:1: until: expected a time limit"},
                                           {"until 2 #Player.hp ~ 3\n", "s.txt:1: until: unknown comparison '~'"}}) {
        std::string error;
        EXPECT_FALSE(ParseScenarioScript(c.text, "s.txt", error)) << c.text;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

TEST(ScenarioScript, NumbersAtTheLimitsAreAccepted) {
    std::string error;
    // The accepted side of the range checks: 2147483647 and -2147483648 are the two ends of a
    // 32-bit int, and 3.4e38 lies just under the largest float. "hello" is not a number and passes
    // as text, so the range check must leave such arguments alone.
    auto s = ParseScenarioScript("frames 10000000\nwait 86400\ncall #Player UpdateSpeed 2147483647\n"
                                 "call #Player UpdateSpeed -2147483648\ncall #P Move 3.4e38\ncall #P Say hello\n",
                                 "s.txt", error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->commands.size(), 6u);
}
