// game/ads/AdButtons.h — advert widgets for designers: buttons that request an advert when clicked,
// triggers that request one when their object is shown again, a toggle that requests a black
// interstitial when switched on, and an image hidden at creation.
#pragma once

#include <set>

#include "engine/core/Component.h"

namespace engine {
class Button;
class Toggle;
}  // namespace engine

namespace AD::Tools {

// Adds OnClick to the button on its own object when first started (nothing without a button).
class BtnAdBase : public engine::Behaviour {
public:
    virtual void OnClick() = 0;
    engine::Ref<engine::Button> btn;

protected:
    void Start() override;
    void OnDestroy() override;
};

// Requests its advert when its object is shown again: not on the enable that comes with its scene's
// load (before the scene-loaded notice), but on every later one. Objects kept across scene loads
// (build index -1) request on every enable.
class ShowAdBase : public engine::Behaviour {
public:
    virtual void CallAd() = 0;
    // The build indices of the world's scenes whose loaded notice has come (and -1).
    static const std::set<int>& LoadedScene(engine::World& world);

protected:
    void Awake() override;
    void OnEnable() override;
};

}  // namespace AD::Tools

class BtnBlackAD final : public AD::Tools::BtnAdBase {
public:
    void OnClick() override;
};
class BtnBox final : public AD::Tools::BtnAdBase {
public:
    void OnClick() override;
};
class BtnWhiteAD final : public AD::Tools::BtnAdBase {
public:
    void OnClick() override;
};

class ShowBlackAd final : public AD::Tools::ShowAdBase {
public:
    void CallAd() override;
};
class ShowBox final : public AD::Tools::ShowAdBase {
public:
    void CallAd() override;
};
class ShowWhiteAD final : public AD::Tools::ShowAdBase {
public:
    void CallAd() override;
};

class ToggleBlackAD final : public engine::Behaviour {
public:
    void OnToggle(bool value);
    engine::Ref<engine::Toggle> toggle;

protected:
    void Start() override;
    void OnDestroy() override;
};

class ADHideImage final : public engine::Behaviour {
protected:
    void Awake() override;
};
