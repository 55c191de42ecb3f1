// game/ui/WinPanel.h — the finish: the panel with the run's time and coins, the clock stopped, and the
// ways on (play again from the start; on to the gates just past the finish, when that area exists).
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

class Stats;

class WinPanel final : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> panel;       // shown at the finish
    engine::Ref<engine::Text> timeTxt;           // "mm:ss" of the run
    engine::Ref<engine::Text> coinsTxt;          // coins gained during the run
    engine::Ref<engine::GameObject> gatesBtn;    // shown only when `gatesPoint` is set
    engine::Ref<engine::Transform> gatesPoint;   // where "on to the gates" puts the player
    engine::Ref<Stats> player;

    bool finished = false;   // the panel is up and the clock stopped
    float runTime = 0;       // seconds from the start of the run to the finish
    double runCoins = 0;     // money gained between the start and the finish

    // The player crossed the finish line: stops the clock and shows the panel (once per run; nothing
    // before play is pressed).
    void Finish();
    // Back to the start: a fresh run from the plaza, the clock running again.
    void PlayAgain();
    // On past the finish to the gates, which become the checkpoint; the clock runs again.
    void OnToTheGates();
    // A run starts (the play button): its time and coins count from here.
    void BeginRun();

    static WinPanel* Of(engine::World& world);

protected:
    void Awake() override;
    void Update() override;

private:
    void Close();
    float startTime_ = -1;  // below zero: the run has not started
    double startMoney_ = 0;
};
