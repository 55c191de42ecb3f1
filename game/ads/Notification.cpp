/*
 * Keeps one notice object in a static reference: Instance returns it or builds it, from the
 * template when that loads and as a bare object when not. Awake finds the panel's parts, and
 * Notify fills them in and starts Show, which shows the panel, waits and hides it. Each part may
 * be missing, and a notice without a panel is still logged.
 */
#include "game/ads/Notification.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/io/Prefab.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/AdComponent.h"
#include "game/framework/GameEntry.h"

namespace AdEvent {

std::mutex Notification::SyncRoot;
engine::Ref<Notification> Notification::instance;

Notification* Notification::Instance() {
    if (instance) return instance.get();
    std::lock_guard lock(SyncRoot);
    Kelvanor::AdComponent* ad = Kelvanor::GameEntry::Ad();
    if (!ad) return nullptr;
    engine::World& world = ad->world();
    engine::GameObject* made = nullptr;
    if (auto prefab = world.resources().TryLoadResource<engine::Prefab>("Notification"); prefab && prefab->root()) {
        made = &world.Instantiate(*prefab->root());
    } else {
        engine::LogWarning("no notice template at Resources/Notification: notices are logged only");
        made = &world.CreateGameObject("Notification");
    }
    world.DontDestroyOnLoad(*made);
    // A template may already carry the component; it is added only when absent, so the object
    // doesn't end up with two.
    Notification* n = made->GetComponent<Notification>();
    if (!n) n = &made->AddComponent<Notification>();
    instance = n;
    return n;
}

void Notification::Awake() {
    transform().SetAsLastSibling();
    if (transform().childCount() > 0) obj = &transform().GetChild(0).gameObject();
    image = gameObject().GetComponentInChildren<engine::Image>(true);
    text = gameObject().GetComponentInChildren<engine::Text>(true);
    // The template's own colour is remembered before a notice tints the panel, so that Notify
    // without a colour can return to it.
    if (image) primaryColor = image->color;
}

void Notification::Notify(const std::string& s, float seconds) { Notify(s, primaryColor, seconds); }

void Notification::Notify(const std::string& s, engine::Color bgColor, float seconds) {
    engine::Log("notice: {}", s);
    if (text) text->text = s;
    if (image) image->color = bgColor;
    world().StartCoroutine(*this, Show(seconds));
}

engine::Coroutine Notification::Show(float seconds) {
    if (obj) obj->SetActive(true);
    // The wait spans many frames, so obj is tested again afterwards rather than trusted from
    // before.
    co_await engine::WaitForSeconds{seconds};
    if (obj) obj->SetActive(false);
}

}  // namespace AdEvent

FOAM_REFLECT(AdEvent::Notification, obj, image, text, primaryColor)
