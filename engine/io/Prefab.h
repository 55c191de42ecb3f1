// engine/io/Prefab.h — a loaded prefab: the template hierarchy built from a prefab file.
#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {

// Obtained through world.resources().Load<Prefab>("prefabs/Bullet") (or LoadResource<Prefab>("HitEffect")
// for "Resources/HitEffect"); Instantiate(*prefab->root()) makes live copies. The template objects
// belong to the world and stay for its lifetime; they are never awake and belong to no scene.
class Prefab final {
public:
    Prefab(GameObject& root, std::string path) : root_(&root), path_(std::move(path)) {}

    GameObject* root() const { return root_.get(); }   // nullptr once the world is gone
    const std::string& path() const { return path_; }  // resource path, e.g. "prefabs/Bullet"

private:
    Ref<GameObject> root_;
    std::string path_;
};

}  // namespace engine
