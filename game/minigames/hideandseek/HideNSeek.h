// game/minigames/hideandseek/HideNSeek.h — runs one hide-and-seek map (the root of the map template).
//
// When the map is built it prepares its hiding spots (each direct child of SpawnPos is one; its
// child 0 is a marker that goes), puts a random obstacle on half of them (rounded down, none with
// fewer than 2 spots), releases the bots, shows the catch counter and counts down `cd` seconds
// before the starting door sinks. Spot states live in their tags: "HidePos" free, "Hiden" reserved
// by a bot, "NotAvailable" holding an obstacle. Each caught bot calls UpdateEnemyLeft; the catch
// that reaches TargetToKill shows the exit portal and the escape camera for 4 s.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

class HideNSeek final : public engine::Behaviour {
public:
    static constexpr float EscapeCameraSeconds = 4;
    static constexpr float DoorDrop = 0.3f;       // local height the door sinks by
    static constexpr float PortalBobHeight = 3;   // how far the exit portal's child 1 bobs down

    void GetDataMap();
    void SpawnObject();
    void DelayStart();        // one countdown step a second; at 0 the door sinks
    void UpdateEnemyLeft();   // a bot was caught
    void BackToNormal();      // the escape camera's 4 s are over
    std::string CounterText() const;  // "捕获 3 / 10"

    std::vector<engine::Ref<engine::GameObject>> Obstacle;  // obstacle templates
    engine::Ref<engine::Transform> SpawnPos;                // parent of the hiding spots
    std::vector<engine::Ref<engine::Transform>> ListSpawnPos;         // spots left free
    std::vector<engine::Ref<engine::Transform>> ListChoosenSpawnPos;  // spots given an obstacle
    engine::Ref<engine::GameObject> botHolder;  // inactive until the spots are ready
    engine::Ref<engine::Transform> door;
    engine::Ref<engine::Text> cdTxt;
    int32_t cd = 7;  // seconds before the door moves
    engine::Ref<engine::GameObject> portalOut;
    engine::Ref<engine::GameObject> camEscape;
    int32_t TargetToKill = 10;
    int32_t killed = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowCounter(const std::string& text);
    bool prepared_ = false;  // spots, obstacles and bots are set up once per map
};
