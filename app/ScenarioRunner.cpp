/*
 * Plays parsed script commands against a world, in order, and ends at the first one that fails.
 * Run hands each command to Execute, which feeds input, moves the player, calls a hook or checks a
 * value; commands that take game time step the world by dt_. Checks go through ReadField, which
 * finds an object with ResolvePath and turns one of its fields into JSON, then through
 * ExpectedValue and Compare. Input set by one command is left in place for the next, so the order
 * of the script matters.
 */
#include "app/ScenarioRunner.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/io/DumpWriter.h"

namespace foam {

namespace {

using Json = nlohmann::json;
// Both tolerances are absolute differences, not relative ones. A float 0.1 read back as a double
// is about 0.1000000015, so an exact comparison with the script's 0.1 would fail without this
// margin.
constexpr double kExactTolerance = 1e-4;  // == on numbers: floats read back from 32 bits
constexpr double kNearTolerance = 0.05;   // ~= on numbers and vectors

// Recurses into arrays of equal length and holds each element to the tolerance separately, not the
// distance between the vectors. With 0.05, [1, 2, 3] matches [1.04, 2, 3] but not [1.06, 2, 3].
bool NumbersMatch(const Json& a, const Json& b, double tol) {
    if (a.is_number() && b.is_number()) return std::fabs(a.get<double>() - b.get<double>()) <= tol;
    if (a.is_array() && b.is_array() && a.size() == b.size()) {
        for (size_t i = 0; i < a.size(); ++i)
            if (!NumbersMatch(a[i], b[i], tol)) return false;
        return true;
    }
    // Strings, booleans, null and objects need plain JSON equality. Arrays of different lengths
    // and values of different kinds, such as a number and a string, also end here and come out
    // unequal.
    return a == b;
}

// Equality and nearness work on JSON of whatever kind, but the ordering operators need two numbers
// and are false otherwise. The inclusive ones are widened by the exact tolerance while the strict
// ones are not, so 1.00005 against 1 satisfies ==, <= and > at once.
bool Compare(const Json& actual, const std::string& op, const Json& expected) {
    if (op == "==") return NumbersMatch(actual, expected, kExactTolerance);
    if (op == "!=") return !NumbersMatch(actual, expected, kExactTolerance);
    if (op == "~=") return NumbersMatch(actual, expected, kNearTolerance);
    if (!actual.is_number() || !expected.is_number()) return false;
    double a = actual.get<double>(), e = expected.get<double>();
    if (op == "<") return a < e;
    if (op == "<=") return a <= e + kExactTolerance;
    if (op == ">") return a > e;
    if (op == ">=") return a >= e - kExactTolerance;
    return false;
}

// Compact, single-line JSON for the log. The replace handler matters because dump throws on
// invalid UTF-8 by default, and a failure message must not end in an exception.
std::string Shown(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// What a value read from the world came to, for a failure message ("" for a value written in the script).
std::string Against(const ScriptCommand& cmd, const Json& expected) {
    return cmd.path.empty() ? "" : ", against " + Shown(expected);
}

}  // namespace

// Evaluated anew at each call, so an until that names a PATH.FIELD follows that value as it
// changes from frame to frame.
std::optional<Json> ScenarioRunner::ExpectedValue(const ScriptCommand& cmd, const std::string& text,
                                                   std::string& error) {
    if (cmd.path.empty()) {
        // Parsing without exceptions gives a discarded value on bad JSON. So 5 becomes a number,
        // true a boolean and "a b" in quotes a string, while an unquoted Ready fails to parse and
        // is taken as the text itself.
        Json expected = Json::parse(text, nullptr, false);
        if (expected.is_discarded()) expected = text;  // a bare word is a string
        return expected;
    }
    std::optional<Json> value = ReadField(world_, cmd.path, error);
    if (!value) {
        // The prefix tells a failure on the expected side from one on the side being tested, since
        // both come from ReadField with the same wording.
        error = "the value " + cmd.path + ": " + error;
        return std::nullopt;
    }
    // number[1] carries the signed offset. Without one the value is returned untouched, which is
    // what lets names, booleans and vectors be compared; only a non-zero offset demands a number.
    if (cmd.number[1] == 0) return value;
    if (!value->is_number()) {
        error = "the value " + cmd.path + " is " + Shown(*value) + ", not a number to add to";
        return std::nullopt;
    }
    // A field holding 3 with the script's "- 1" arrives here as 3 + (-1) and gives 2.0.
    return Json(value->get<double>() + cmd.number[1]);
}

// The world is held by reference and must outlive the runner. Durations are divided by dt to get
// frame counts, so dt must be greater than zero.
ScenarioRunner::ScenarioRunner(engine::World& world, ScenarioScript script, ScenarioHooks hooks, float dt,
                               std::string fileName)
    : world_(world), script_(std::move(script)), hooks_(std::move(hooks)), dt_(dt), fileName_(std::move(fileName)) {}

// The first character picks the lookup: '#' a tag, '@' a component type, anything else a path of
// names. The empty check has to come first because front() below needs at least one character.
engine::GameObject* ScenarioRunner::ResolvePath(engine::World& world, const std::string& path) {
    if (path.empty()) return nullptr;
    if (path[0] == '#') return world.FindWithTag(path.substr(1));
    if (path[0] == '@') {
        const engine::TypeInfo* type = engine::TypeRegistry::instance().Find(path.substr(1));
        if (!type) return nullptr;
        engine::GameObject* found = nullptr;
        world.VisitObjects(false, [&](engine::GameObject& g) {
            // Walks up the base types of each component, so "@Type" also finds an object whose
            // component derives from that type. The visitor returns true to go on and false once
            // something is found.
            for (const auto& c : g.components())
                for (const engine::TypeInfo* t = c->typeInfo(); t; t = t->base)
                    if (t == type) found = &g;
            return found == nullptr;
        });
        return found;
    }
    // An object path names the object whether or not it is active (its flags are what tests look at).
    std::string_view p(path);
    if (p.front() == '/') p.remove_prefix(1);
    size_t cut = p.find('/');
    // "/A/B/C" splits into root name "A" and rest "B/C"; "/A" alone leaves the rest empty, which
    // means the root itself. The leading slash is optional here.
    std::string_view rootName = p.substr(0, cut);
    std::string_view rest = cut == std::string_view::npos ? std::string_view{} : p.substr(cut + 1);
    engine::GameObject* found = nullptr;
    world.VisitObjects(true, [&](engine::GameObject& g) {
        // Only objects without a parent can start a path. Several roots may share a name: if the
        // first one lacks the rest of the path, the visit goes on to the next.
        if (g.transform().parent() || g.name() != rootName) return true;
        engine::Transform* t = rest.empty() ? &g.transform() : g.transform().Find(rest);
        if (t) found = &t->gameObject();
        return found == nullptr;
    });
    return found;
}

std::optional<Json> ScenarioRunner::ReadField(engine::World& world, const std::string& pathDotField,
                                              std::string& error) {
    // The path ends at the first '.' after its last '/'.
    size_t slash = pathDotField.rfind('/');
    // "/A/B.Stats.lives" splits at index 4 into "/A/B" and "Stats.lives". Starting after the last
    // slash lets parent names contain dots. Without a slash the search starts at 1, past the
    // leading '@' or '#'.
    size_t dot = pathDotField.find('.', slash == std::string::npos ? 1 : slash + 1);
    if (dot == std::string::npos) {
        error = "expected PATH.FIELD";
        return std::nullopt;
    }
    std::string path = pathDotField.substr(0, dot), field = pathDotField.substr(dot + 1);
    engine::GameObject* g = ResolvePath(world, path);
    if (!g) {
        error = "no active object matches " + path;
        return std::nullopt;
    }
    engine::Transform& t = g->transform();
    auto vec = [](engine::Vector3 v) { return Json::array({v.x, v.y, v.z}); };
    // The object's own fields are tried before its components. A component field that shares one
    // of these names is reached by putting the type in front, as in Type.name.
    if (field == "activeSelf") return Json(g->activeSelf());
    if (field == "activeInHierarchy") return Json(g->activeInHierarchy());
    if (field == "name") return Json(g->name());
    if (field == "tag") return Json(g->tag());
    if (field == "layer") return Json(g->layer());
    if (field == "position") return vec(t.position());
    if (field == "localScale") return vec(t.localScale());
    // The single axes must be matched before the split below, which would otherwise take
    // "position" for a component type.
    if (field == "position.x") return Json(t.position().x);
    if (field == "position.y") return Json(t.position().y);
    if (field == "position.z") return Json(t.position().z);

    // "Stats.lives" asks for lives on a Stats component; a field without a dot leaves the type
    // empty and may come from whichever component has it first.
    std::string typeName, fieldName = field;
    if (size_t d = field.find('.'); d != std::string::npos) {
        typeName = field.substr(0, d);
        fieldName = field.substr(d + 1);
    }
    engine::io::DumpWriter ctx(world);
    for (const auto& c : g->components()) {
        const engine::TypeInfo* info = c->typeInfo();
        if (!info) continue;
        // A type name also accepts components derived from it. One that matches but lacks the
        // field does not end the search; the loop goes on to the next component.
        if (!typeName.empty() && c->typeName() != typeName) {
            bool baseMatch = false;
            for (const engine::TypeInfo* b = info->base; b; b = b->base) baseMatch |= b->name == typeName;
            if (!baseMatch) continue;
        }
        // The enabled flag is answered here only when a type was named, as an object can hold
        // several behaviours. isBehaviour has to be checked before the cast.
        if (!typeName.empty() && fieldName == "enabled" && c->isBehaviour())
            return Json(static_cast<engine::Behaviour*>(c.get())->enabled());
        if (const engine::FieldInfo* f = info->FindField(fieldName)) return f->write(f->access(c.get()), ctx);
        if (const engine::PropertyInfo* p = info->FindProperty(fieldName)) return p->get(c.get(), ctx);
    }
    error = path + " has no registered field " + field;
    return std::nullopt;
}

// Changes the gamepad count once per runner, so a script without pad commands leaves it as it was.
void ScenarioRunner::PlugInPad(engine::Input& input) {
    if (padPlugged_) return;
    padPlugged_ = true;
    input.SetGamepadCount(1);
}

// Always returns false, so that Execute can log and give up in one statement, and Run then ends
// with 1.
bool ScenarioRunner::Fail(const ScriptCommand& cmd, const std::string& why) {
    engine::LogError("{}:{}: {}", fileName_, cmd.line, why);
    return false;
}

void ScenarioRunner::RunFrames(long long frames) {
    for (long long i = 0; i < frames; ++i) world_.Step(dt_);
}

int ScenarioRunner::Run() {
    for (const ScriptCommand& cmd : script_.commands)
        if (!Execute(cmd)) return 1;
    return 0;
}

// Reads args and number by fixed index without checking their size, relying on the argument counts
// and slots that ParseScenarioScript has established. A new command needs its layout agreed in
// both places.
bool ScenarioRunner::Execute(const ScriptCommand& cmd) {
    using Kind = ScriptCommand::Kind;
    engine::Input& input = engine::Input::Of(world_);
    std::string error;
    switch (cmd.kind) {
        // Rounds instead of truncating: with dt as the float nearest 1/60, 0.5 s comes to about
        // 29.999998 frames, which must count as 30 and not 29.
        case Kind::Wait: RunFrames(std::llround(cmd.number[0] / dt_)); return true;
        case Kind::Frames: RunFrames(static_cast<long long>(cmd.number[0])); return true;
        case Kind::Stick:
            // No frame is run here, so the new stick position is first met by a later command that
            // steps the world. The same goes for release, hold, padstick and teleport.
            input.SetStick({static_cast<float>(cmd.number[0]), static_cast<float>(cmd.number[1])});
            return true;
        case Kind::Release: input.ReleaseStick(); return true;
        case Kind::Jump:
            input.TapKey(engine::KeyCode::Space);
            RunFrames(2);  // down one frame, up the next
            return true;
        case Kind::Hold:
        case Kind::Key: {
            // Key names are not checked when the script is read, so a misspelt one shows up only
            // when the run reaches it.
            engine::KeyCode key = engine::KeyCodeFromName(cmd.args[0]);
            if (key == engine::KeyCode::None) return Fail(cmd, "unknown key '" + cmd.args[0] + "'");
            if (cmd.kind == Kind::Key) {
                input.TapKey(key);
                RunFrames(2);
            } else if (cmd.args[1] == "on") {
                input.PressKey(key);
            } else {
                input.ReleaseKey(key);
            }
            return true;
        }
        case Kind::Pad:
        case Kind::PadStick: {
            PlugInPad(input);
            if (cmd.kind == Kind::PadStick) {
                const engine::GamepadAxis axes[] = {engine::GamepadAxis::LeftX, engine::GamepadAxis::LeftY,
                                                    engine::GamepadAxis::RightX, engine::GamepadAxis::RightY};
                // Sets all four axes each time, in the script's order LX LY RX RY; "padstick 0 0 0
                // 0" centres both sticks.
                for (int i = 0; i < 4; ++i) input.SetGamepadAxis(axes[i], static_cast<float>(cmd.number[i]));
                return true;
            }
            engine::GamepadButton button{};
            engine::GamepadButtonFromName(cmd.args[0], button);  // checked when the script was read
            // The triggers are axes on a real pad: pulled all the way, or let go.
            auto set = [&](bool down) {
                if (button == engine::GamepadButton::LeftTrigger || button == engine::GamepadButton::RightTrigger)
                    input.SetGamepadAxis(button == engine::GamepadButton::LeftTrigger ? engine::GamepadAxis::LeftTrigger
                                                                                      : engine::GamepadAxis::RightTrigger,
                                         down ? 1.0f : 0.0f);
                else
                    input.SetGamepadButton(button, down);
            };
            if (cmd.args.size() == 2) {
                set(cmd.args[1] == "on");
                return true;
            }
            set(true);
            set(false);
            RunFrames(2);  // down one frame, up the next
            return true;
        }
        case Kind::Drag: {
            // Starts with the right half of the screen: 1920 by 1080 gives x 960, width 960 and a
            // centre at (1440, 540). An unset hook and one that returns nullopt both leave it so.
            engine::Rect area{input.screenWidth() * 0.5f, 0, input.screenWidth() * 0.5f,
                              static_cast<float>(input.screenHeight())};
            if (hooks_.lookArea)
                if (auto r = hooks_.lookArea()) area = *r;
            constexpr int kFinger = 0;  // the first finger: the look area reads the touch list by pointer id
            engine::Vector2 start = area.center();
            engine::Vector2 delta{static_cast<float>(cmd.number[0]), static_cast<float>(cmd.number[1])};
            // At least one step, so a drag of 0 seconds still moves and the division below never
            // has a zero divisor. The whole drag takes steps + 2 frames, counting one for the
            // press and one for the release.
            long long steps = std::max(1LL, std::llround(cmd.number[2] / dt_));
            input.TouchDown(kFinger, start);
            RunFrames(1);
            for (long long i = 1; i <= steps; ++i) {
                // Each point is computed from the start instead of added to the last one, so
                // rounding does not build up and the final step lands on start + delta, where the
                // finger is then lifted.
                input.TouchMove(kFinger, start + delta * (static_cast<float>(i) / static_cast<float>(steps)));
                RunFrames(1);
            }
            input.TouchUp(kFinger, start + delta);
            RunFrames(1);
            return true;
        }
        case Kind::Click: {
            engine::GameObject* g = ResolvePath(world_, cmd.args[0]);
            if (!g) return Fail(cmd, "click: no active object matches " + cmd.args[0]);
            // The rectangle is taken once, before the press, so press and release hit the same
            // point even if the element moves in between. A missing hook counts as no rectangle.
            std::optional<engine::Rect> rect = hooks_.screenRect ? hooks_.screenRect(*g) : std::nullopt;
            if (!rect) return Fail(cmd, "click: " + cmd.args[0] + " is not a UI element on screen");
            constexpr int kFinger = 0;
            input.TouchDown(kFinger, rect->center());
            RunFrames(1);
            input.TouchUp(kFinger, rect->center());
            RunFrames(1);
            return true;
        }
        case Kind::Slider: {
            engine::GameObject* g = ResolvePath(world_, cmd.args[0]);
            if (!g) return Fail(cmd, "slider: no active object matches " + cmd.args[0]);
            // The value sits in number[1] because the parser stores a number under its argument's
            // index, and index 0 is the path.
            if (!hooks_.setSlider || !hooks_.setSlider(*g, static_cast<float>(cmd.number[1])))
                return Fail(cmd, "slider: " + cmd.args[0] + " has no slider");
            return true;
        }
        case Kind::Teleport: {
            engine::GameObject* player = world_.FindWithTag("Player");
            if (!player) return Fail(cmd, "teleport: no active object is tagged Player");
            engine::Vector3 at{static_cast<float>(cmd.number[0]), static_cast<float>(cmd.number[1]),
                               static_cast<float>(cmd.number[2])};
            if (!cmd.path.empty()) {
                engine::GameObject* origin = ResolvePath(world_, cmd.path);
                if (!origin) return Fail(cmd, "teleport: no object matches " + cmd.path);
                // The offset is added axis by axis, without the origin's rotation or scale: an
                // origin at (10, 2, 0) with 0 1 0 puts the player at (10, 3, 0).
                at = origin->transform().position() + at;
            }
            player->transform().SetPosition(at);
            return true;
        }
        case Kind::Call: {
            engine::GameObject* g = ResolvePath(world_, cmd.args[0]);
            if (!g) return Fail(cmd, "call: no active object matches " + cmd.args[0]);
            // The argument text is read as the type the operation is registered with (the first
            // component of the object that has it); the other receivers convert from that.
            const engine::MethodInfo* method = nullptr;
            for (auto& c : g->components())
                if (c->typeInfo() && (method = c->typeInfo()->FindMethod(cmd.args[1]))) break;
            if (!method) return Fail(cmd, "call: no component of " + cmd.args[0] + " has the operation " + cmd.args[1]);
            engine::MessageArg arg;
            if (cmd.args.size() > 2) {
                std::string problem;
                if (!engine::ParseMessageArg(cmd.args[2], method->arg, arg, problem))
                    return Fail(cmd, "call: " + cmd.args[1] + " takes " + engine::ArgKindName(method->arg) + ": " +
                                         problem);
            }
            // Finding the method is not enough: the result is zero when no component took the
            // message, and that fails the command too.
            if (g->SendMessage(cmd.args[1], arg) == 0)
                return Fail(cmd, "call: no component of " + cmd.args[0] + " takes " + cmd.args[1] +
                                     (arg.empty() ? "" : " with that argument"));
            return true;
        }
        case Kind::Host:
            // An unset hook fails the command and so ends the run. A set one is called without a
            // result to check, here and for ads.
            if (!hooks_.host) return Fail(cmd, "host: this build has no native host channel");
            hooks_.host(cmd.args[0]);
            return true;
        case Kind::Ads:
            if (!hooks_.ads) return Fail(cmd, "ads: this build has no development advert host");
            hooks_.ads(cmd.args[0], static_cast<float>(cmd.number[0]));
            return true;
        case Kind::Dump:
            if (!hooks_.dump || !hooks_.dump(cmd.args[0], error)) return Fail(cmd, "dump: " + error);
            return true;
        case Kind::Screenshot:
            if (!hooks_.screenshot) return Fail(cmd, "screenshot: this build cannot render");
            if (!hooks_.screenshot(cmd.args[0], error)) return Fail(cmd, "screenshot: " + error);
            return true;
        case Kind::Until: {
            // The limit counts steps: 2 s at 60 frames a second allows 120 steps and up to 121
            // checks, since the first check comes before the first step. A condition that already
            // holds costs no frame.
            long long limit = std::llround(cmd.number[0] / dt_);
            std::optional<Json> actual, expected;
            // An object that is not there yet (spawned later) is waited for like a value that does not hold yet.
            for (long long frame = 0;; ++frame) {
                actual = ReadField(world_, cmd.args[1], error);
                if (actual) expected = ExpectedValue(cmd, cmd.args[3], error);
                if (actual && expected && Compare(*actual, cmd.args[2], *expected)) return true;
                if (frame >= limit) break;
                world_.Step(dt_);
            }
            // If either side is missing, error was set in this last pass and names the cause;
            // otherwise the last value seen is more useful.
            std::string why = actual && expected ? "it is " + Shown(*actual) + Against(cmd, *expected) : error;
            return Fail(cmd, "until " + cmd.args[1] + " " + cmd.args[2] + " " + cmd.args[3] + " did not happen within " +
                                 cmd.args[0] + " s: " + why);
        }
        case Kind::Expect: {
            // Checks the current state without running a frame. Something that takes time to
            // happen needs until instead.
            std::optional<Json> actual = ReadField(world_, cmd.args[0], error);
            if (!actual) return Fail(cmd, "expect " + cmd.args[0] + ": " + error);
            std::optional<Json> expected = ExpectedValue(cmd, cmd.args[2], error);
            if (!expected) return Fail(cmd, "expect " + cmd.args[0] + ": " + error);
            if (!Compare(*actual, cmd.args[1], *expected))
                return Fail(cmd, "expect " + cmd.args[0] + " " + cmd.args[1] + " " + cmd.args[2] + " failed: it is " +
                                     Shown(*actual) + Against(cmd, *expected));
            return true;
        }
    }
    return true;
}

}  // namespace foam
