// game/player/SkinController.h — shows the equipped skin on the player's character.
//
// `ao` and `quan` each hold one child model per skin id, in id order; ChangeSkin(id) shows child `id`
// of both and hides the rest (an id matching no child hides them all). `toc` is held for the scene but
// not switched. The skin follows UIManager::EquipClothes while the controller is enabled, and starts
// as the saved "skinUsing" (skin 2 on a first run).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}
class UIManager;

class SkinController final : public engine::Behaviour {
public:
    void ChangeSkin(int id);

    engine::Ref<engine::Transform> toc;
    engine::Ref<engine::Transform> ao;
    engine::Ref<engine::Transform> quan;

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Subscribe();

    engine::Ref<UIManager> listeningTo_;
    bool started_ = false;
};
