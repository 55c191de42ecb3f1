// engine/core/World.h — the engine context: objects, scenes, clock, scheduling and services.
//
// Everything the game reaches in the engine hangs off one World, reached from any component through
// world(); there are no engine singletons, so a test can run several isolated worlds.
//
// Lifecycle callbacks of components:
//   Awake       once, when the object is first active in a loaded scene or added/instantiated active
//   OnEnable    each time the behaviour becomes enabled with its object active in the hierarchy
//   OnDisable   each time that stops (deactivation, disabling, destruction)
//   Start       once, before its first Update (and first FixedUpdate), after every Awake of the same load
//   Update / LateUpdate / FixedUpdate   every frame / after the frame's updates / every physics step
//   OnDestroy   when destroyed, if it was awoken
//
// World::Step(dt) runs one frame: services' FrameBegin (input) → pending Starts → fixed steps
// (FixedUpdate, then services' FixedStep: physics and contact callbacks) → pending Starts → Update →
// timed routines and scheduled calls → services' PostUpdate (tweens, animation, navigation) →
// LateUpdate → services' PostLateUpdate (camera rig, audio listener) → end-of-frame destruction and
// scene loads → services' Render.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

class World;
class CoroutineScheduler;
class ObjectIndex;

// An engine service living in a world (physics, tweens, audio, input, rendering…). Hooks run at
// their place in the frame; services are visited in ascending `order` (then registration order).
class WorldService {
public:
    virtual ~WorldService() = default;
    virtual void FrameBegin(World&) {}
    virtual void FixedStep(World&, float /*dt*/) {}
    virtual void PostUpdate(World&, float /*dt*/) {}
    virtual void PostLateUpdate(World&, float /*dt*/) {}
    virtual void EndOfFrame(World&) {}
    virtual void Render(World&) {}
    virtual void OnSceneUnloaded(World&, Scene&) {}
    virtual void OnApplicationPause(World&, bool /*paused*/) {}
    virtual int order() const { return 0; }
};

// Builds a scene's objects from its file. Set by the app (the scene-file loader); returns false with
// `error` filled when the file is bad, in which case nothing of the scene is kept.
using SceneLoader = std::function<bool(World&, Scene&, const std::string& path, std::string& error)>;

struct WorldConfig {
    uint64_t seed = 1;
    float fixedDeltaTime = 0.02f;
};

class World final {
public:
    explicit World(WorldConfig config = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    Resources& resources() { return resources_; }

    // ---- frame ----
    void Step(float deltaTime);  // one whole frame
    void SetPaused(bool paused); // OnApplicationPause to every behaviour and service

    // ---- objects ----
    // New objects go to the active scene (created on demand) under `parent` when given.
    GameObject& CreateGameObject(std::string name = "GameObject", Transform* parent = nullptr);
    // Deep copy: hierarchy, components and registered fields; references inside the template point
    // to the copy. The copy is active when the template is, and wakes at once.
    GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject& Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                            Transform* parent = nullptr);
    // Removes at the end of the frame, or after `delay` seconds (scaled time). A GameObject takes its
    // children with it; a Component only itself (the Transform cannot be removed alone).
    void Destroy(Object* object, float delay = 0);
    void DestroyImmediate(Object* object);
    void DontDestroyOnLoad(GameObject& object);
    // Objects that are part of a loaded prefab: kept out of every scene, never awake.
    GameObject& CreateTemplate(std::string name, Transform* parent = nullptr);

    // ---- finding (active objects unless stated) ----
    // A name, or a path "/A/B" from a root ("A/B" also matches any root named A).
    GameObject* Find(std::string_view nameOrPath) const;
    // Tag and type queries read an index kept as objects change, so they cost what they return.
    // Results come in the order objects last became active in the hierarchy (a loaded scene's
    // objects in file order, parents before children; later activations after). With inactive ones
    // included, in the order the components were added.
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    // The same into a caller-owned buffer (cleared first), for per-frame lookups that should not allocate.
    void FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const {
        std::vector<void*> found;
        CollectOfType(typeid(T), &CastTo<T>, includeInactive, 1, found);
        return found.empty() ? nullptr : static_cast<T*>(found[0]);
    }
    template <typename T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<void*> found;
        CollectOfType(typeid(T), &CastTo<T>, includeInactive, SIZE_MAX, found);
        std::vector<T*> out(found.size());
        for (size_t i = 0; i < found.size(); ++i) out[i] = static_cast<T*>(found[i]);
        return out;
    }
    // Visits every object of every loaded scene and the persistent scene, parents before children;
    // return false to stop.
    void VisitObjects(bool includeInactive, const std::function<bool(GameObject&)>& fn) const;
    // "/Root/Child/Leaf" of an object (templates start with the template root).
    static std::string PathOf(const GameObject& object);

    // ---- scenes ----
    void SetBuildList(std::vector<BuildScene> scenes) { buildList_ = std::move(scenes); }
    const std::vector<BuildScene>& buildList() const { return buildList_; }
    void SetSceneLoader(SceneLoader loader) { sceneLoader_ = std::move(loader); }
    int BuildIndexOf(std::string_view sceneName) const;  // -1 when absent
    // Loads at the end of this frame. Single mode unloads every loaded scene first (persistent objects stay).
    void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    // Loads now: for start-up and tests. Returns nullptr with the loader's message logged on failure.
    Scene* LoadSceneNow(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single, std::string* error = nullptr);
    Scene* LoadSceneFileNow(const std::string& path, std::string name, int buildIndex = -1,
                            LoadSceneMode mode = LoadSceneMode::Single, std::string* error = nullptr);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    // An empty scene made in code (tests, generated content); becomes active when none is.
    Scene& CreateScene(std::string name);
    void UnloadScene(Scene& scene);
    Scene* activeScene() const;
    void SetActiveScene(Scene& scene);
    std::vector<Scene*> loadedScenes() const;
    Scene& persistentScene() { return *persistent_; }
    Scene* FindScene(int handle) const;
    // Scene loads that failed since the world began (their messages are in the log).
    int failedSceneLoads() const { return failedSceneLoads_; }

    Event<Scene&, LoadSceneMode> sceneLoaded;
    Event<Scene&> sceneUnloaded;

    // ---- scheduled calls by name (resolved through the method registry) ----
    // The argument is converted once, when scheduled, to what the operation takes; a mismatch is refused
    // with a warning and nothing is scheduled (false). An unknown operation is scheduled with a warning
    // (it may be registered by then) and skipped when due.
    bool Invoke(Component& target, std::string_view operation, float delay, const MessageArg& arg = {});
    bool InvokeRepeating(Component& target, std::string_view operation, float firstDelay, float repeatRate,
                         const MessageArg& arg = {});
    void CancelInvoke(Component& target);
    void CancelInvoke(Component& target, std::string_view operation);
    bool IsInvoking(const Component& target) const;
    bool IsInvoking(const Component& target, std::string_view operation) const;

    // ---- timed routines ----
    CoroutineHandle StartCoroutine(Behaviour& owner, Coroutine routine);
    void StopCoroutine(CoroutineHandle handle);
    void StopAllCoroutines(const Behaviour& owner);
    bool IsRunning(CoroutineHandle handle) const;

    // ---- services ----
    template <typename S>
    S* GetService() const {
        auto it = services_.find(typeid(S));
        return it == services_.end() ? nullptr : static_cast<S*>(it->second);
    }
    // The world owns the service; its hooks run from the next frame on. Replaces a service of the same type.
    template <typename S>
    S& AddService(std::unique_ptr<S> service) {
        S& ref = *service;
        void* typed = static_cast<void*>(&ref);
        RegisterService(typeid(S), typed, std::move(service));
        return ref;
    }
    // Makes a service reachable under an interface type too (e.g. the audio device behind AudioDevice).
    template <typename Interface, typename S>
    void AliasService(S& service) {
        services_[typeid(Interface)] = static_cast<void*>(static_cast<Interface*>(&service));
    }

    // ---- layers ----
    // Names of the 32 layers (index = layer) for layers and masks written as names in files; the
    // physics settings of this world set them. Built-in names (Default, UI…) until then.
    void SetLayerNames(const std::vector<std::string>& names);  // empty entries keep the current name
    int LayerFromName(std::string_view name) const;               // -1 when unknown
    std::string_view LayerName(int layer) const;                  // "" outside 0..31 or unnamed
    static const std::vector<std::string>& BuiltinLayerNames();

    // Moves the transforms listed by Transform::NotePhysicsChange since the last call into `out`
    // (cleared first), each once, in the order they were listed; null where one was destroyed since.
    void TakePhysicsChanges(std::vector<Transform*>& out);

    // Number of objects alive in the world (templates included); for tests and dumps.
    size_t objectCount() const { return objects_.size(); }

private:
    friend class GameObject;
    friend class Behaviour;
    friend class Transform;
    struct Invocation;
    struct DelayedDestroy;
    enum ListId { kUpdateList = 0, kLateList = 1, kFixedList = 2 };
    static constexpr uint8_t kAllCallbacks = Component::kUpdate | Component::kLateUpdate | Component::kFixedUpdate;
    static constexpr uint8_t kListBits[3] = {Component::kUpdate, Component::kLateUpdate, Component::kFixedUpdate};

    template <typename T>
    static void* CastTo(Component* c) {
        return static_cast<void*>(dynamic_cast<T*>(c));
    }
    void CollectOfType(std::type_index type, void* (*cast)(Component*), bool includeInactive, size_t limit,
                       std::vector<void*>& out) const;
    void SetActiveInHierarchy(GameObject& object, bool active);  // keeps the index in step
    void IndexComponent(Component& c);
    void OnTagChanging(GameObject& object);
    void OnTagChanged(GameObject& object);

    void RegisterService(std::type_index type, void* typed, std::unique_ptr<WorldService> service);
    void ForEachService(const std::function<void(WorldService&)>& fn);
    Scene& EnsureActiveScene();
    void AddRoot(GameObject& object);
    void RemoveRoot(GameObject& object);
    void OnParentChanged(GameObject& object, Transform* oldParent);

    // Activation machinery.
    void OnComponentAttached(Component& c);
    void RefreshActiveInHierarchy(GameObject& object, bool wakeNew);
    void Activate(GameObject& object);         // object just became active in hierarchy
    void Deactivate(GameObject& object);       // object just stopped being active in hierarchy
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void StopRoutines(Component& c);
    void WakeComponent(Component& c);
    void AwakeObjectTree(GameObject& root);    // after a load or instantiate
    void RunPendingStarts();
    void AddToLists(Component& c);
    void RemoveFromLists(Component& c);
    void RunList(ListId list);
    void CompactList(ListId list);

    void ProcessEndOfFrame();
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& c);
    void ReleaseObject(GameObject& object);
    void DoLoadScene(int buildIndex, LoadSceneMode mode, std::shared_ptr<AsyncOperation> op);
    void UnloadAllScenes();
    void RunInvocations();
    bool Schedule(Component& target, std::string_view operation, double due, float repeat, const MessageArg& arg,
                  const char* what);

    Time time_;
    Random random_;
    std::unique_ptr<ObjectIndex> index_;
    std::vector<std::string> layerNames_ = BuiltinLayerNames();
    Resources resources_{*this};
    std::vector<std::unique_ptr<GameObject>> objects_;  // owning; order of creation
    std::vector<Transform*> physicsChanges_;             // see TakePhysicsChanges
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    Scene* activeScene_ = nullptr;
    int nextSceneHandle_ = 1;
    std::vector<BuildScene> buildList_;
    SceneLoader sceneLoader_;

    std::vector<Component*> lists_[3];
    bool listDirty_[3] = {};
    int listDepth_ = 0;
    std::vector<Ref<Component>> pendingStart_;

    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> destroyComponentQueue_;
    std::vector<DelayedDestroy> delayedDestroys_;
    struct PendingLoad {
        int buildIndex;
        LoadSceneMode mode;
        std::shared_ptr<AsyncOperation> op;
    };
    std::vector<PendingLoad> pendingLoads_;

    std::vector<Invocation> invocations_;
    uint64_t nextInvocationSeq_ = 0;
    std::unique_ptr<CoroutineScheduler> coroutines_;

    std::unordered_map<std::type_index, void*> services_;
    std::vector<std::unique_ptr<WorldService>> ownedServices_;  // sorted by order()
    std::vector<WorldService*> hookOrder_;                       // what the hooks visit this frame
    std::vector<std::unique_ptr<WorldService>> retiredServices_; // replaced while a hook ran
    bool hookOrderDirty_ = false;
    int serviceLoopDepth_ = 0;
    float fixedAccumulator_ = 0;
    bool loadingScene_ = false;    // objects created by a loader wait to be woken together
    int loadingSceneHandle_ = -1;  // the scene being loaded
    int failedSceneLoads_ = 0;
};

}  // namespace engine
