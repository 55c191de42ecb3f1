// engine/core/Scene.h — scenes and the build list.
#pragma once

#include <string>
#include <vector>

namespace engine {

class GameObject;

// A loaded scene. Handles are distinct per load (loading the same scene twice gives two handles).
class Scene final {
public:
    int handle() const { return handle_; }
    int buildIndex() const { return buildIndex_; }  // -1 for the persistent scene and scenes made in code
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    bool isLoaded() const { return loaded_; }
    std::vector<GameObject*> GetRootGameObjects() const;

private:
    friend class World;
    int handle_ = 0;
    int buildIndex_ = -1;
    std::string name_;
    std::string path_;
    bool loaded_ = false;
    bool persistent_ = false;
    std::vector<GameObject*> roots_;
};

enum class LoadSceneMode { Single, Additive };

// One entry of the build list: a scene name and the file it loads from.
struct BuildScene {
    std::string name;
    std::string path;
};

// Progress of an asynchronous scene load. Progress stops at 0.9 while activation is held
// (allowSceneActivation false); isDone turns true once the scene is loaded and awake.
class AsyncOperation final {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;

private:
    friend class World;
    float progress_ = 0;
    bool done_ = false;
    bool failed_ = false;
};

}  // namespace engine
