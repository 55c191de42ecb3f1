/*
 * Turns clicks, toggles and re-enabled objects into advert requests on ADManager. The click and
 * toggle widgets add a listener in Start and remove it when destroyed. The triggers depend on a
 * per-world set of loaded scene indices, created when the first trigger wakes and kept current by
 * the world's scene notices; each enable looks its own scene up there to decide whether to
 * request.
 */
#include "game/ads/AdButtons.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "game/ads/ADManager.h"

namespace AD::Tools {

namespace {

// The scene-loaded and scene-unloaded notices of one world, followed from the first trigger on (a
// trigger's own scene is loaded before its notice, so its load is seen).
class LoadedSceneSet final : public engine::WorldService {
public:
    explicit LoadedSceneSet(engine::World& world) : world_(world) {
        loaded = world.sceneLoaded.AddListener([this](engine::Scene& s, engine::LoadSceneMode) { scenes.insert(s.buildIndex()); });
        unloaded = world.sceneUnloaded.AddListener([this](engine::Scene& s) {
            // The entry -1 is there from the start and must stay, because objects outside a
            // numbered scene are looked up under it.
            if (s.buildIndex() != -1) scenes.erase(s.buildIndex());
        });
    }
    ~LoadedSceneSet() override {
        // The listeners capture this object, so they have to go before it does.
        world_.sceneLoaded.RemoveListener(loaded);
        world_.sceneUnloaded.RemoveListener(unloaded);
    }
    static LoadedSceneSet& Of(engine::World& world) {
        // The set is a service of the world, so the triggers of one world share it and the
        // listeners are added once.
        if (auto* s = world.GetService<LoadedSceneSet>()) return *s;
        return world.AddService(std::make_unique<LoadedSceneSet>(world));
    }

    std::set<int> scenes{-1};

private:
    engine::World& world_;
    engine::ListenerId loaded = 0, unloaded = 0;
};

}  // namespace

const std::set<int>& ShowAdBase::LoadedScene(engine::World& world) { return LoadedSceneSet::Of(world).scenes; }

// Called for its side effect: it creates the set if the world has none, so that the scene notices
// are followed from now on.
void ShowAdBase::Awake() { LoadedSceneSet::Of(world()); }

void ShowAdBase::OnEnable() {
    engine::Scene* scene = gameObject().scene();
    int index = scene ? scene->buildIndex() : -1;
    // For a trigger in scene 3, the enable during loading finds {-1} and requests nothing; after
    // the loaded notice the set is {-1, 3}, so the next enable calls CallAd. An object without a
    // scene counts as -1 and requests each time.
    if (LoadedScene(world()).count(index)) CallAd();
}

void BtnAdBase::Start() {
    btn = GetComponent<engine::Button>();
    if (btn) btn->onClick.AddListener([this] { OnClick(); }, this);
}

void BtnAdBase::OnDestroy() {
    // The reference is still empty if Start has not run or found no button, and then there is
    // nothing to remove.
    if (btn) btn->onClick.RemoveListenersOf(this);
}

}  // namespace AD::Tools

void BtnBlackAD::OnClick() { ADManager::Instance::ShowBlackAd(); }
void BtnBox::OnClick() { ADManager::Instance::ShowBox(); }
void BtnWhiteAD::OnClick() { ADManager::Instance::ShowWhiteAd(); }
void ShowBlackAd::CallAd() { ADManager::Instance::ShowBlackAd(); }
void ShowBox::CallAd() { ADManager::Instance::ShowBox(); }
void ShowWhiteAD::CallAd() { ADManager::Instance::ShowWhiteAd(); }

void ToggleBlackAD::Start() {
    toggle = GetComponent<engine::Toggle>();
    if (toggle) toggle->onValueChanged.AddListener([this](bool on) { OnToggle(on); }, this);
}

void ToggleBlackAD::OnDestroy() {
    if (toggle) toggle->onValueChanged.RemoveListenersOf(this);
}

void ToggleBlackAD::OnToggle(bool value) {
    if (value) ADManager::Instance::ShowBlackAd();
}

void ADHideImage::Awake() {
    if (auto* image = GetComponent<engine::Image>()) {
        image->SetEnabled(false);
        // The colour is fully transparent as well, so enabling the image later does not by itself
        // make it visible.
        image->color = engine::Color(0, 0, 0, 0);
    }
}

FOAM_REFLECT(BtnBlackAD)
FOAM_METHODS(BtnBlackAD, OnClick)
FOAM_REFLECT(BtnBox)
FOAM_METHODS(BtnBox, OnClick)
FOAM_REFLECT(BtnWhiteAD)
FOAM_METHODS(BtnWhiteAD, OnClick)
FOAM_REFLECT(ShowBlackAd)
FOAM_REFLECT(ShowBox)
FOAM_REFLECT(ShowWhiteAD)
FOAM_REFLECT(ToggleBlackAD)
FOAM_METHODS(ToggleBlackAD, OnToggle)
FOAM_REFLECT(ADHideImage)
