// app/ScenarioRunner.h — plays a scenario script against a running world.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/ScenarioScript.h"
#include "engine/core/Math.h"

namespace engine {
class World;
class GameObject;
class Input;
}  // namespace engine

namespace foam {

// What the runner needs from the rest of the program; unset hooks make their commands log a warning.
struct ScenarioHooks {
    std::function<bool(const std::string& file, std::string& error)> dump;
    std::function<bool(const std::string& file, std::string& error)> screenshot;
    std::function<void(const std::string& line)> host;
    std::function<void(const std::string& mode, float seconds)> ads;
    // Screen-pixel rectangle of a UI element (origin bottom-left); nullopt when it is not a UI element.
    std::function<std::optional<engine::Rect>(engine::GameObject&)> screenRect;
    // Sets a slider's value as the player would; false when the object has no slider.
    std::function<bool(engine::GameObject&, float)> setSlider;
    // The look area's rectangle for drags (nullopt: the right half of the screen).
    std::function<std::optional<engine::Rect>()> lookArea;
};

class ScenarioRunner final {
public:
    ScenarioRunner(engine::World& world, ScenarioScript script, ScenarioHooks hooks, float dt, std::string fileName);

    // Runs every command; returns 0, or 1 when an expectation or a command failed (the log says which).
    int Run();

    // Resolves "/A/B" (active or not), "@Type" or "#Tag" (the first active one); nullptr when none matches.
    static engine::GameObject* ResolvePath(engine::World& world, const std::string& path);
    // Reads "PATH.FIELD" as JSON; nullopt with `error` set when the object or field is missing.
    static std::optional<nlohmann::json> ReadField(engine::World& world, const std::string& pathDotField,
                                                   std::string& error);

private:
    bool Execute(const ScriptCommand& cmd);
    void RunFrames(long long frames);
    bool Fail(const ScriptCommand& cmd, const std::string& why);
    // The value an expect or until compares with: the script's JSON or bare word, or the PATH.FIELD it names
    // read now (plus its offset); nullopt with `error` set when that cannot be read or offset.
    std::optional<nlohmann::json> ExpectedValue(const ScriptCommand& cmd, const std::string& text, std::string& error);
    void PlugInPad(engine::Input& input);  // the first pad command connects a (scripted) pad

    engine::World& world_;
    ScenarioScript script_;
    ScenarioHooks hooks_;
    float dt_;
    bool padPlugged_ = false;
    std::string fileName_;
};

}  // namespace foam
