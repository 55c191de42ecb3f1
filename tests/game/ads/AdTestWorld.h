// A world with the publisher framework's "Game Framework" object (entry, advert component,
// localisation) and a host that records every call and can answer like the phone does.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/host/HostService.h"
#include "game/ads/AdComponent.h"
#include "game/framework/GameEntry.h"
#include "game/framework/LocalizationComponent.h"

// Every call passes through Record, which stores it before anything can throw, so a test can count
// calls that failed as well as those that were answered. The answers come from the two maps, which
// a test may change at any time.
class RecordingHost final : public engine::host::NativeHost {
public:
    struct Call {
        std::string method;
        std::vector<std::string> args;
    };

    void Call(std::string_view method, const engine::host::HostArgs& args) override { Record(method, args); }
    // A method missing from the map throws instead of returning 0, so code under test meets a
    // failing host call and not a made-up answer.
    int32_t CallInt(std::string_view method, const engine::host::HostArgs& args) override {
        Record(method, args);
        auto it = ints.find(std::string(method));
        if (it == ints.end()) throw engine::host::HostCallError("NoSuchMethodError: " + std::string(method));
        return it->second;
    }
    std::string CallString(std::string_view method, const engine::host::HostArgs& args) override {
        Record(method, args);
        auto it = texts.find(std::string(method));
        if (it == texts.end()) throw engine::host::HostCallError("NoSuchMethodError: " + std::string(method));
        return it->second;
    }
    void CallStatic(std::string_view method, const engine::host::HostArgs& args) override { Record(method, args); }

    // The host's success report, as the phone sends it after an advert.
    void Report(const std::string& id, const char* method = "OnRewardedVideoAdSuccess") {
        Send("Game Framework", method, id);
    }
    // A command message, as the host sends it to "AutoAdSettings".
    void Command(const std::string& text) { Send("AutoAdSettings", "Receiver", text); }
    // Each comparison adds 1 or 0. The match is on the whole method name and ignores the
    // arguments.
    size_t CountOf(const std::string& method) const {
        size_t n = 0;
        for (const auto& c : calls) n += c.method == method;
        return n;
    }

    // The word struct is needed here: the member function Call hides the type of the same name.
    std::vector<struct Call> calls;
    std::map<std::string, int32_t> ints{{"GetAppLanguage", 1}, {"AllowQuarnQuit", 1}};
    std::map<std::string, std::string> texts{{"GetAppType", "0"}};
    // Makes every kind of call throw, including those with a prepared answer, because Record
    // throws before the maps are searched. The call is still stored first.
    bool failCalls = false;

private:
    void Record(std::string_view method, const engine::host::HostArgs& args) {
        std::vector<std::string> a;
        for (const auto& arg : args) a.push_back(engine::host::HostArgText(arg));
        calls.push_back({std::string(method), a});
        if (failCalls) throw engine::host::HostCallError("host down");
    }
};

// Building one gives a world whose advert component has already been through its first frame, with
// all logging captured. Derived test worlds add their own objects on top and step again.
class AdTestWorld {
public:
    static constexpr float kFrame = 1.0f / 60;

    AdTestWorld() {
        auto recording = std::make_unique<RecordingHost>();
        // The host service owns the recorder after the next line; this borrowed pointer is how
        // tests read the calls and change the answers.
        host = recording.get();
        engine::host::HostService::Of(world).SetHost(std::move(recording));
        framework = &world.CreateGameObject("Game Framework");
        framework->AddComponent<Kelvanor::GameEntry>();
        ad = &framework->AddComponent<Kelvanor::AdComponent>();
        framework->AddComponent<Kelvanor::LocalizationComponent>();
        Step();  // the localisation's start initialises the advert component
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(kFrame);
    }

    // The member order matters. The sink is built before the scope that refers to it, and both
    // before the world, so messages logged while the world is built or torn down are captured too
    // and never reach a dead sink.
    engine::CaptureLogSink log;
    engine::ScopedLogSink scopedLog{log};
    engine::World world;
    RecordingHost* host = nullptr;
    engine::GameObject* framework = nullptr;
    Kelvanor::AdComponent* ad = nullptr;
};
