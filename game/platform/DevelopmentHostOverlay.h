// game/platform/DevelopmentHostOverlay.h — shows what the desktop development host is "playing": an
// advert with its countdown, an interstitial or a service page, with a close button. Hidden when the
// host shows nothing or the run has another host.
#pragma once

#include "engine/core/Component.h"

namespace engine {
class Text;
}

class DevelopmentHostOverlay final : public engine::Behaviour {
public:
    // The close button: a rewarded advert closed before its end pays nothing.
    void Close();

    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> countdown;

protected:
    void Update() override;
};
