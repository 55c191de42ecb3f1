/*
 * Enters the light in the world's RenderService while it is enabled; disabling looks the service
 * up without creating one.
 */
#include "engine/render/Light.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/render/RenderService.h"

namespace engine {

void Light::OnEnable() { RenderService::Of(world()).AddLight(*this); }
void Light::OnDisable() {
    if (auto* s = world().GetService<RenderService>()) s->RemoveLight(*this);
}

FOAM_REFLECT(Light, color, intensity, shadows, shadowStrength)

}  // namespace engine
