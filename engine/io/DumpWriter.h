// engine/io/DumpWriter.h — registered fields of live objects as JSON, for state dumps.
#pragma once

#include "engine/core/Reflect.h"

namespace engine::io {

// References are written as object paths: "/Root/Child" for a GameObject, "/Root/Child#Type" for a
// component, "prefab:prefabs/Bullet[/Child]" for prefab templates; assets as their resource paths.
class DumpWriter final : public WriteContext {
public:
    explicit DumpWriter(World& world) : world_(world) {}
    std::string PathOf(const Object* object) override;
    std::string AssetPath(const void* asset) override;

private:
    World& world_;
};

// [{"type": "BoxCollider", "enabled": true, "<field>": <value>, ...}, ...] in component order: every
// registered field (base class fields first); "enabled" only for behaviours; unregistered components
// appear as {"type": "Component"}.
Json DumpComponents(const GameObject& object, WriteContext& context);

}  // namespace engine::io
