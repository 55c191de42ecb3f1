/*
 * Turns live objects into JSON for dumps. DumpComponents walks an object's components and lets
 * each registered field and property write itself through a WriteContext. With DumpWriter as that
 * context, references to objects and assets come out as paths.
 */
#include "engine/io/DumpWriter.h"

#include "engine/core/World.h"
#include "engine/io/PrefabLibrary.h"

namespace engine::io {

namespace {
// For a template, the root's name is replaced by its prefab path: "/Bullet/Child" loses the 7
// characters of "/Bullet" and becomes "prefab:prefabs/Bullet/Child". Templates not found in the
// library keep their plain path.
std::string ObjectPath(World& world, const GameObject& g) {
    std::string path = World::PathOf(g);
    const GameObject& root = g.transform().root().gameObject();
    if (!root.isTemplate()) return path;
    auto* library = world.GetService<PrefabLibrary>();
    // The conditional yields a temporary string, which this reference keeps alive until the
    // function returns.
    const std::string& prefab = library ? library->PathOf(root) : std::string();
    if (prefab.empty()) return path;
    return "prefab:" + prefab + path.substr(root.name().size() + 1);
}
}  // namespace

std::string DumpWriter::PathOf(const Object* object) {
    if (!object) return {};
    if (auto* g = dynamic_cast<const GameObject*>(object)) return ObjectPath(world_, *g);
    if (auto* c = dynamic_cast<const Component*>(object))
        return ObjectPath(world_, c->gameObject()) + "#" + std::string(c->typeName());
    return {};
}

std::string DumpWriter::AssetPath(const void* asset) { return world_.resources().PathOf(asset); }

Json DumpComponents(const GameObject& object, WriteContext& context) {
    Json list = Json::array();
    for (const auto& owned : object.components()) {
        Component* c = owned.get();
        Json entry = Json::object();
        entry["type"] = std::string(c->typeName());
        if (c->isBehaviour()) entry["enabled"] = static_cast<const Behaviour*>(c)->enabled();
        if (const TypeInfo* info = c->typeInfo()) {
            // Properties come after fields, so one with the same name replaces the field's value.
            info->ForEachField([&](const FieldInfo& f) { entry[f.name] = f.write(f.access(c), context); });
            info->ForEachProperty([&](const PropertyInfo& p) { entry[p.name] = p.get(c, context); });
        }
        list.push_back(std::move(entry));
    }
    return list;
}

}  // namespace engine::io
