// game/ads/Notification.h — a notice panel of the advert layer: one line of text on a coloured
// panel for a few seconds. Made on first use from the resource "Notification" (a panel as first
// child, with an image and a text label) and kept across scene loads.
#pragma once

#include <mutex>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Math.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace AdEvent {

class Notification final : public engine::Behaviour {
public:
    static constexpr float DisplaySeconds = 2.0f;

    // The live notice; made from its template when there is none. nullptr without an advert component.
    static Notification* Instance();

    void Notify(const std::string& s, float seconds = DisplaySeconds);
    void Notify(const std::string& s, engine::Color bgColor, float seconds = DisplaySeconds);

    static std::mutex SyncRoot;
    static engine::Ref<Notification> instance;

    engine::Ref<engine::GameObject> obj;
    engine::Ref<engine::Image> image;
    engine::Ref<engine::Text> text;
    engine::Color primaryColor = engine::Color::white();

protected:
    void Awake() override;

private:
    engine::Coroutine Show(float seconds);
};

}  // namespace AdEvent
