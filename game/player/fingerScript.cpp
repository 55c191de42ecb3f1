/*
 * Kills the tweens targeting this object's transform whenever the component is disabled.
 */
#include "game/player/fingerScript.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"

void fingerScript::OnDisable() { engine::TweenSystem::Of(world()).KillTweensOf(&transform()); }

FOAM_REFLECT(fingerScript)
