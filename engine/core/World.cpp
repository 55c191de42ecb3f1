/*
 * Implements the game world: it owns objects, components, scenes, services, timed calls and
 * routines, and advances them together once per frame. Step sets the clocks, then runs queued
 * Starts, fixed steps, updates, routines, timed calls and late updates, and finishes with deferred
 * destruction and scene loads. Activation state drives the rest: turning an object on indexes it,
 * wakes and enables its components, and queues their Start, after which they enter the per-frame
 * lists. Game callbacks can change the world in the middle of a pass, so loops use snapshots,
 * nulled slots, weak Refs or requeued work. New trees are built asleep under loadingScene_ and
 * woken once they are complete.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/CoroutineScheduler_local.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectIndex_local.h"
#include "engine/core/Reflect.h"

namespace engine {

// A timed call waiting in invocations_. Cancelling marks the entry and RunInvocations erases it
// later, so a callback can cancel calls while the due ones are being run.
struct World::Invocation {
    Ref<Component> target;
    const Component* key = nullptr;  // identity for cancel/query, valid while target lives
    std::string operation;
    // Compared with time_.time, so it is measured on the scaled clock and does not advance while
    // timeScale is 0.
    double due = 0;
    float repeat = 0;
    bool repeating = false;
    bool cancelled = false;
    // Unique and rising. It breaks ties between equal due times and lets RunInvocations find an
    // entry again after the vector has changed.
    uint64_t seq = 0;
    MessageArg arg;  // already converted to what the operation takes
};

// A destroy request with a delay. An empty object marks the entry as finished, whether it was
// handed on to Destroy or the object died earlier by other means.
struct World::DelayedDestroy {
    Ref<Object> object;
    double due = 0;
};

namespace {

// Collects a subtree, parents before children.
void CollectSubtree(GameObject& root, std::vector<GameObject*>& out) {
    // The parent is stored before its children are visited. For A with child B and grandchild C
    // the result is A, B, C, so a reverse walk releases C, B, A; DestroyNow and the failed-load
    // path depend on that.
    out.push_back(&root);
    for (Transform* c : root.transform().children()) CollectSubtree(c->gameObject(), out);
}
}  // namespace

// Returns a copy, so a caller can destroy or reparent roots while walking the result.
std::vector<GameObject*> Scene::GetRootGameObjects() const { return roots_; }

World::World(WorldConfig config) : random_(config.seed), index_(std::make_unique<ObjectIndex>()) {
    time_.fixedDeltaTime = config.fixedDeltaTime;
    coroutines_ = std::make_unique<CoroutineScheduler>(time_);
    // This scene is held apart from scenes_, so loadedScenes does not list it and a Single load
    // does not unload it. It takes the first handle from the same counter as ordinary scenes,
    // which keeps handles distinct.
    persistent_ = std::make_unique<Scene>();
    persistent_->handle_ = nextSceneHandle_++;
    persistent_->name_ = "DontDestroyOnLoad";
    persistent_->loaded_ = true;
    persistent_->persistent_ = true;
}

World::~World() {
    // Tear down without callbacks into game code that may expect a running world: routines first,
    // then objects (their anchors empty every Ref), then services.
    coroutines_.reset();
    invocations_.clear();
    index_->Clear();
    // Handles are released for the whole table before any object is freed, so a destructor that
    // looks through a Ref to another object finds it empty. OnDisable and OnDestroy are not called
    // on this path.
    for (auto& o : objects_) {
        for (auto& c : o->components_) c->ReleaseHandle();
        o->ReleaseHandle();
    }
    objects_.clear();
    services_.clear();
    ownedServices_.clear();
}

// ---------------------------------------------------------------------------------------------------
// frame

void World::Step(float deltaTime) {
    // Written as a negated comparison so that NaN is turned into 0 along with negative values.
    if (!(deltaTime >= 0)) deltaTime = 0;
    time_.unscaledDeltaTime = deltaTime;
    // Totals are summed in double and narrowed to float afterwards, so small deltas are not lost
    // to rounding once the total grows large.
    time_.unscaledTimeAsDouble += deltaTime;
    time_.unscaledTime = static_cast<float>(time_.unscaledTimeAsDouble);
    time_.realtimeSinceStartup = time_.unscaledTime;
    ++time_.frameCount;
    float scale = std::max(0.0f, time_.timeScale);
    // The frame is capped before scaling. With deltaTime 0.5, a maximum of 0.1 and timeScale 2,
    // the scaled delta is 0.2, while the unscaled clocks still advance by 0.5.
    float scaled = std::min(deltaTime, time_.maximumDeltaTime) * scale;
    time_.deltaTime = scaled;
    time_.timeAsDouble += scaled;
    time_.time = static_cast<float>(time_.timeAsDouble);

    ForEachService([&](WorldService& s) { s.FrameBegin(*this); });
    // Starts run ahead of the fixed and update passes, because a component enters those lists only
    // after its Start.
    RunPendingStarts();

    // Fixed steps catch up with scaled time; a small tolerance keeps 1/60 s frames from drifting
    // against a 0.02 s step.
    fixedAccumulator_ += scaled;
    int guard = 0;
    // With a 0.02 step and 0.05 accumulated, two steps run and about 0.01 carries over. At most 16
    // steps run in a frame, and whatever is still owed stays in the accumulator. A step length of
    // 0 or less skips the loop, which could otherwise not use up the accumulator.
    while (fixedAccumulator_ + 1e-6f >= time_.fixedDeltaTime && time_.fixedDeltaTime > 0 && guard++ < 16) {
        fixedAccumulator_ -= time_.fixedDeltaTime;
        time_.fixedTimeAsDouble += time_.fixedDeltaTime;
        time_.fixedTime = static_cast<float>(time_.fixedTimeAsDouble);
        // During a fixed step the ordinary time fields show the fixed clock, so FixedUpdate code
        // can read deltaTime and time as usual. The frame's own values are saved here and must be
        // put back before Update runs.
        float savedDelta = time_.deltaTime, savedTime = time_.time;
        double savedExactTime = time_.timeAsDouble;
        time_.deltaTime = time_.fixedDeltaTime;
        time_.time = time_.fixedTime;
        time_.timeAsDouble = time_.fixedTimeAsDouble;
        time_.inFixedStep = true;
        RunList(kFixedList);
        ForEachService([&](WorldService& s) { s.FixedStep(*this, time_.fixedDeltaTime); });
        time_.inFixedStep = false;
        time_.deltaTime = savedDelta;
        time_.time = savedTime;
        time_.timeAsDouble = savedExactTime;
        // Objects created in this step get their Start now, so they can take part in the next
        // fixed step of the same frame.
        RunPendingStarts();
    }
    // The tolerance can let a step run slightly early, leaving a tiny negative remainder; that
    // debt is dropped here.
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;

    RunList(kUpdateList);
    coroutines_->Tick();
    // Runs after Update and the routines, so a zero-delay Invoke made in Update is carried out
    // later in the same frame.
    RunInvocations();
    ForEachService([&](WorldService& s) { s.PostUpdate(*this, time_.deltaTime); });
    RunList(kLateList);
    ForEachService([&](WorldService& s) { s.PostLateUpdate(*this, time_.deltaTime); });
    // Removal waits until the update passes and their service hooks are over. The EndOfFrame and
    // Render hooks then see the world without the destroyed objects and with newly loaded scenes.
    ProcessEndOfFrame();
    ForEachService([&](WorldService& s) { s.EndOfFrame(*this); });
    ForEachService([&](WorldService& s) { s.Render(*this); });
}

void World::SetPaused(bool paused) {
    // Targets are gathered before any callback runs, because VisitObjects walks the live hierarchy
    // and OnApplicationPause may change it. A target that dies in the meantime leaves an empty Ref
    // and is skipped.
    std::vector<Ref<Component>> targets;
    VisitObjects(false, [&](GameObject& g) {
        for (auto& c : g.components_)
            if (c->isActiveAndEnabled()) targets.emplace_back(c.get());
        return true;
    });
    for (auto& t : targets)
        if (t) t->OnApplicationPause(paused);
    ForEachService([&](WorldService& s) { s.OnApplicationPause(*this, paused); });
}

// Calls one callback on the components in a list. While listDepth_ is above 0, removals only null
// their slot, so positions do not shift under this loop or an outer one.
void World::RunList(ListId list) {
    auto& v = lists_[list];
    uint8_t bit = kListBits[list];
    ++listDepth_;
    size_t n = v.size();  // components added during the pass wait for the next one
    for (size_t i = 0; i < n; ++i) {
        Component* c = v[i];
        if (!c) continue;
        switch (list) {
            case kUpdateList: c->Update(); break;
            case kLateList: c->LateUpdate(); break;
            case kFixedList: c->FixedUpdate(); break;
        }
        // The component may have been removed (or destroyed) by its own callback.
        if (v[i] == c && (c->unusedCallbacks_ & bit)) {
            // A component whose bit in unusedCallbacks_ is set after the call leaves this list for
            // good, since AddToLists skips it from then on. The slot comparison comes first: a
            // component removed by its own callback has a null slot, and c must not be read then.
            v[i] = nullptr;
            c->listSlot_[list] = -1;
            listDirty_[list] = true;
        }
    }
    --listDepth_;
    if (listDepth_ == 0)
        for (int l = 0; l < 3; ++l) CompactList(static_cast<ListId>(l));
}

// Closes the gaps left by removals while keeping call order. From A, null, C the list becomes A, C
// and C's slot goes from 2 to 1. It must run with listDepth_ at 0, or a running loop would skip
// components.
void World::CompactList(ListId list) {
    if (!listDirty_[list]) return;
    auto& v = lists_[list];
    size_t w = 0;
    for (size_t r = 0; r < v.size(); ++r) {
        if (!v[r]) continue;
        v[w] = v[r];
        v[w]->listSlot_[list] = static_cast<int32_t>(w);
        ++w;
    }
    v.resize(w);
    listDirty_[list] = false;
}

// Adds the component to the lists whose callbacks it may use. A slot of 0 or more means it is
// already there, so repeated calls add no duplicates.
void World::AddToLists(Component& c) {
    for (int l = 0; l < 3; ++l) {
        if ((c.unusedCallbacks_ & kListBits[l]) || c.listSlot_[l] >= 0) continue;
        c.listSlot_[l] = static_cast<int32_t>(lists_[l].size());
        lists_[l].push_back(&c);
    }
}

void World::RemoveFromLists(Component& c) {
    for (int l = 0; l < 3; ++l) {
        int32_t slot = c.listSlot_[l];
        if (slot < 0) continue;
        // The stored slot gives the position without a search. That works because listSlot_ is
        // updated whenever CompactList moves an entry.
        lists_[l][static_cast<size_t>(slot)] = nullptr;
        c.listSlot_[l] = -1;
        listDirty_[l] = true;
    }
    if (listDepth_ == 0)
        for (int l = 0; l < 3; ++l) CompactList(static_cast<ListId>(l));
}

void World::RunPendingStarts() {
    // Starts may create objects whose Starts are queued in turn; run until the queue is empty.
    for (int round = 0; round < 8 && !pendingStart_.empty(); ++round) {
        std::vector<Ref<Component>> batch;
        batch.swap(pendingStart_);
        for (auto& ref : batch) {
            Component* c = ref.get();
            if (!c) continue;
            // Cleared even when Start is skipped below, so a component that is inactive now can be
            // queued again by a later EnableComponent.
            c->startQueued_ = false;
            if (c->started_ || !c->isActiveAndEnabled()) continue;
            // Set before the call, so disabling and enabling the component inside Start does not
            // queue a second Start.
            c->started_ = true;
            c->Start();
            // Start may have destroyed or disabled the component. The Ref is tested first because
            // c may no longer point to a live component.
            if (ref && c->isActiveAndEnabled() && c->enabledCalled_) AddToLists(*c);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// activation

void World::SetActiveInHierarchy(GameObject& object, bool active) {
    if (object.activeInHierarchy_ == active) return;
    object.activeInHierarchy_ = active;
    if (active) index_->AddTagged(object);
    else index_->RemoveTagged(object);
    for (auto& c : object.components_) index_->SetComponentActive(*c, active);
}

// Templates are left out of the index, so searches by type do not return them.
void World::IndexComponent(Component& c) {
    if (!c.gameObject().isTemplate_) index_->AddComponent(c, c.gameObject().activeInHierarchy_);
}

// First half of a tag change: the object leaves the tag index here, and OnTagChanged files it
// again if it is active. Inactive objects are not tagged in the index until SetActiveInHierarchy
// turns them on.
void World::OnTagChanging(GameObject& object) { index_->ForgetTag(object); }

void World::OnTagChanged(GameObject& object) {
    if (object.activeInHierarchy_) index_->AddTagged(object);
}

void World::OnComponentAttached(Component& c) {
    GameObject& g = c.gameObject();
    // With all callbacks marked unused, a Transform is not entered in any per-frame list.
    if (dynamic_cast<Transform*>(&c)) c.unusedCallbacks_ = kAllCallbacks;
    IndexComponent(c);
    // On a template or an inactive object the component stays asleep. If the object is activated
    // later, Activate wakes it.
    if (g.isTemplate_ || !g.activeInHierarchy_) return;
    WakeComponent(c);
    // Checked again because Awake may have deactivated the object.
    if (c.alive() && g.activeInHierarchy_) EnableComponent(c);
}

// Runs Awake once at most. The flag is set first so that a nested activation does not repeat it,
// and it later decides whether OnDestroy is due.
void World::WakeComponent(Component& c) {
    if (c.awoken_) return;
    c.awoken_ = true;
    c.Awake();
}

// Calls OnEnable and then routes the component: one that has already started goes straight back
// into the per-frame lists, while a new one waits for its Start. Objects being destroyed are
// refused, so a callback during teardown cannot bring a component back.
void World::EnableComponent(Component& c) {
    if (c.enabledCalled_ || !c.isActiveAndEnabled() || c.gameObject().destroyRequested_) return;
    c.enabledCalled_ = true;
    c.OnEnable();
    if (!c.enabledCalled_) return;  // disabled again from inside OnEnable
    if (c.started_) {
        AddToLists(c);
    } else if (!c.startQueued_) {
        // The flag prevents duplicate queue entries when a component is disabled and enabled again
        // before its Start has run.
        c.startQueued_ = true;
        pendingStart_.emplace_back(&c);
    }
}

// Undoes EnableComponent. enabledCalled_ pairs each OnDisable with an earlier OnEnable, so a
// second call has no effect. A queued Start is left in place, since RunPendingStarts checks the
// state again.
void World::DisableComponent(Component& c) {
    RemoveFromLists(c);
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    c.OnDisable();
}

// Disabling a behaviour leaves its routines running; only deactivating its object or destroying it
// stops them.
void World::StopRoutines(Component& c) {
    if (c.isBehaviour()) coroutines_->StopAll(static_cast<Behaviour&>(c));
}

// Recomputes whether an object counts as active and acts on a change. Besides its own flag and its
// parent's state, templates, objects being destroyed and objects of the scene now loading count as
// inactive, which keeps a half-built scene asleep.
void World::RefreshActiveInHierarchy(GameObject& object, bool wakeNew) {
    Transform* p = object.transform().parent();
    bool parentActive = p ? p->gameObject().activeInHierarchy_ : true;
    bool now = object.activeSelf_ && parentActive && !object.isTemplate_ && !object.destroyRequested_ &&
               !(loadingScene_ && object.sceneHandle_ == loadingSceneHandle_);
    if (now == object.activeInHierarchy_) return;
    if (now) {
        SetActiveInHierarchy(object, true);
        // Without wakeNew the object is marked active and indexed, but no Awake or OnEnable runs
        // and its children are not visited.
        if (wakeNew) Activate(object);
    } else {
        Deactivate(object);
    }
}

// Wakes an object that is already marked active, then its children. Awake and OnEnable run back to
// back for one component before the next is touched. The Ref detects the object being destroyed by
// one of these callbacks, and a deactivation also ends the walk.
void World::Activate(GameObject& object) {
    Ref<GameObject> self(&object);
    // Index loops throughout: callbacks may add components or children.
    for (size_t i = 0; i < object.components_.size() && self && object.activeInHierarchy_; ++i) {
        Component* c = object.components_[i].get();
        WakeComponent(*c);
        if (self && object.activeInHierarchy_) EnableComponent(*c);
    }
    if (!self || !object.activeInHierarchy_) return;
    auto& children = object.transform().children_;
    for (size_t i = 0; i < children.size(); ++i) {
        GameObject& child = children[i]->gameObject();
        // A child that a callback has already activated is skipped, as its tree was handled then.
        if (child.activeSelf_ && !child.activeInHierarchy_ && !child.destroyRequested_) {
            SetActiveInHierarchy(child, true);
            Activate(child);
        }
        if (!self || !object.activeInHierarchy_) return;
    }
}

// Turns a subtree off, parents first. The early return also ends the recursion at branches that
// were already inactive, so their components get no second OnDisable.
void World::Deactivate(GameObject& object) {
    if (!object.activeInHierarchy_) return;
    SetActiveInHierarchy(object, false);
    for (size_t i = 0; i < object.components_.size(); ++i) {
        // Routines first: OnDisable may remove components, and the object can start no new ones now.
        StopRoutines(*object.components_[i]);
        DisableComponent(*object.components_[i]);
    }
    auto& children = object.transform().children_;
    for (size_t i = 0; i < children.size(); ++i) Deactivate(children[i]->gameObject());
}

// Wakes a tree that was built asleep. It does nothing when the root is already active, switched
// off, a template or under an inactive parent; in that last case, activating the parent wakes it
// later.
void World::AwakeObjectTree(GameObject& root) {
    Transform* p = root.transform().parent();
    bool parentActive = p ? p->gameObject().activeInHierarchy_ : true;
    if (root.activeInHierarchy_ || !root.activeSelf_ || !parentActive || root.isTemplate_) return;
    SetActiveInHierarchy(root, true);
    Activate(root);
}

// ---------------------------------------------------------------------------------------------------
// objects

Scene& World::EnsureActiveScene() {
    if (!activeScene_) activeScene_ = &CreateScene("Untitled");
    return *activeScene_;
}

// Creates an object with its Transform, links it into the hierarchy, and wakes it if its
// surroundings are active. A child takes its scene and template flag from its parent.
GameObject& World::CreateGameObject(std::string name, Transform* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject& g = *owned;
    // worldIndex_ must equal the object's position in objects_; ReleaseObject asserts this and
    // uses it to avoid a search.
    g.worldIndex_ = objects_.size();
    objects_.push_back(std::move(owned));
    auto t = std::unique_ptr<Transform>(new Transform());
    g.transform_ = t.get();
    t->gameObject_ = &g;
    t->typeInfo_ = TypeRegistry::instance().Find(std::type_index(typeid(Transform)));
    t->unusedCallbacks_ = kAllCallbacks;
    g.components_.push_back(std::move(t));
    if (parent) {
        g.isTemplate_ = parent->gameObject().isTemplate_;
        g.sceneHandle_ = parent->gameObject().sceneHandle_;
        g.transform_->parent_ = parent;
        parent->children_.push_back(g.transform_);
        g.transform_->MarkDirty();
    } else {
        // While a scene loads, new roots belong to that scene and not to the active one, which
        // also keeps them asleep.
        g.sceneHandle_ = loadingScene_ ? loadingSceneHandle_ : EnsureActiveScene().handle_;
        AddRoot(g);
    }
    IndexComponent(*g.transform_);
    RefreshActiveInHierarchy(g, true);
    return g;
}

// Creates an object that serves as a source for Instantiate. It is neither indexed nor added to a
// scene's roots, and isTemplate_ keeps it from being activated.
GameObject& World::CreateTemplate(std::string name, Transform* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject& g = *owned;
    g.worldIndex_ = objects_.size();
    g.isTemplate_ = true;
    objects_.push_back(std::move(owned));
    auto t = std::unique_ptr<Transform>(new Transform());
    g.transform_ = t.get();
    t->gameObject_ = &g;
    t->typeInfo_ = TypeRegistry::instance().Find(std::type_index(typeid(Transform)));
    t->unusedCallbacks_ = kAllCallbacks;
    g.components_.push_back(std::move(t));
    if (parent) {
        g.transform_->parent_ = parent;
        parent->children_.push_back(g.transform_);
    }
    return g;
}

void World::AddRoot(GameObject& object) {
    Scene* s = FindScene(object.sceneHandle_);
    if (s) s->roots_.push_back(&object);
}

// Finds the scene through the object's current sceneHandle_, so it must run before that handle is
// changed.
void World::RemoveRoot(GameObject& object) {
    Scene* s = FindScene(object.sceneHandle_);
    if (!s) return;
    auto& r = s->roots_;
    r.erase(std::remove(r.begin(), r.end(), &object), r.end());
}

// Brings scene membership and active state in line after the parent link has changed. A null
// oldParent means the object was a root until now.
void World::OnParentChanged(GameObject& object, Transform* oldParent) {
    Transform* newParent = object.transform().parent();
    if (object.isTemplate_) return;
    // Must come before the handles are rewritten below, or RemoveRoot would look in the new scene
    // and leave a stale pointer in the old one.
    if (!oldParent) RemoveRoot(object);
    // An object that becomes a root stays in the scene it was in.
    int handle = newParent ? newParent->gameObject().sceneHandle_ : object.sceneHandle_;
    if (newParent && newParent->gameObject().isTemplate_) {
        LogWarning("'{}' was parented under the template '{}'", object.name(), newParent->gameObject().name());
    }
    std::vector<GameObject*> subtree;
    CollectSubtree(object, subtree);
    for (GameObject* g : subtree) g->sceneHandle_ = handle;
    if (!newParent) AddRoot(object);
    RefreshActiveInHierarchy(object, true);
}

namespace {
class MapRemap final : public RemapTable {
public:
    std::unordered_map<Object*, Object*> map;
    // Objects outside the copied tree map to themselves. A field that pointed at a copied child is
    // redirected to the new child, while one that pointed at some shared object elsewhere keeps
    // pointing there.
    Object* Map(Object* original) const override {
        auto it = map.find(original);
        return it == map.end() ? original : it->second;
    }
};
}  // namespace

// Copies a tree in stages: create the objects and components, copy the fields, attach the root,
// then wake. Fields wait until the whole tree exists, because a reference may point to something
// that is created later in the walk.
GameObject& World::Instantiate(const GameObject& original, Transform* parent) {
    MapRemap remap;
    std::vector<std::pair<const Component*, Component*>> pairs;
    bool wasLoading = loadingScene_;
    // Build the copy asleep, wire it up, then wake it as one tree.
    std::function<GameObject&(const GameObject&, Transform*)> copy = [&](const GameObject& src,
                                                                        Transform* dstParent) -> GameObject& {
        auto owned = std::unique_ptr<GameObject>(new GameObject(*this, src.name_));
        GameObject& g = *owned;
        g.worldIndex_ = objects_.size();
        g.tag_ = src.tag_;
        g.layer_ = src.layer_;
        g.activeSelf_ = src.activeSelf_;
        objects_.push_back(std::move(owned));
        // Original and copy are recorded for objects, Transforms and created components alike, so
        // references to any of these can be redirected.
        remap.map[const_cast<GameObject*>(&src)] = &g;
        for (auto& sc : src.components_) {
            if (auto* st = dynamic_cast<const Transform*>(sc.get())) {
                auto t = std::unique_ptr<Transform>(new Transform());
                t->gameObject_ = &g;
                t->typeInfo_ = st->typeInfo_;
                t->unusedCallbacks_ = kAllCallbacks;
                t->localPosition_ = st->localPosition_;
                t->localRotation_ = st->localRotation_;
                t->localScale_ = st->localScale_;
                g.transform_ = t.get();
                remap.map[sc.get()] = t.get();
                g.components_.push_back(std::move(t));
                continue;
            }
            const TypeInfo* info = sc->typeInfo_;
            if (!info || !info->create) {
                LogWarning("Instantiate: component {} on '{}' is not registered and was not copied",
                           info ? info->name : std::string("?"), src.name_);
                // A skipped component gets no entry in the map, so Map returns the original for
                // it.
                continue;
            }
            std::unique_ptr<Component> c(info->create());
            c->gameObject_ = &g;
            c->typeInfo_ = info;
            // The enabled state is set directly, without the callbacks that enabling an awake
            // component would bring.
            if (sc->isBehaviour()) static_cast<Behaviour*>(c.get())->enabled_ = static_cast<const Behaviour*>(sc.get())->enabled_;
            remap.map[sc.get()] = c.get();
            pairs.emplace_back(sc.get(), c.get());
            g.components_.push_back(std::move(c));
        }
        if (dstParent) {
            g.transform_->parent_ = dstParent;
            dstParent->children_.push_back(g.transform_);
            g.sceneHandle_ = dstParent->gameObject().sceneHandle_;
        }
        for (auto& c : g.components_) IndexComponent(*c);
        for (Transform* child : src.transform_->children_) copy(child->gameObject(), g.transform_);
        return g;
    };

    loadingScene_ = true;  // suppress waking while the copy is half-built
    int savedLoadingHandle = loadingSceneHandle_;
    loadingSceneHandle_ = -1;
    // The root is copied without a parent and attached later. If the requested parent lies inside
    // the original, the walk would otherwise meet the new copy among the children it is still
    // copying.
    GameObject& root = copy(original, nullptr);
    loadingScene_ = wasLoading;
    loadingSceneHandle_ = savedLoadingHandle;

    for (auto& pair : pairs) {
        const Component* src = pair.first;
        Component* dst = pair.second;
        src->typeInfo_->ForEachField([&](const FieldInfo& f) {
            void* d = f.access(dst);
            // The value is copied first and still refers to the original tree; the remap step, for
            // fields that have one, then redirects it to the copies.
            f.copy(d, f.access(const_cast<Component*>(src)));
            if (f.remap) f.remap(d, remap);
        });
    }

    if (parent) {
        root.transform_->parent_ = parent;
        parent->children_.push_back(root.transform_);
        std::vector<GameObject*> subtree;
        CollectSubtree(root, subtree);
        for (GameObject* g : subtree) g->sceneHandle_ = parent->gameObject().sceneHandle_;
    } else {
        // Inside a running load the copy joins the scene being loaded, otherwise the active scene,
        // which is created if there is none.
        int handle = loadingScene_ ? loadingSceneHandle_ : EnsureActiveScene().handle_;
        std::vector<GameObject*> subtree;
        CollectSubtree(root, subtree);
        for (GameObject* g : subtree) g->sceneHandle_ = handle;
        AddRoot(root);
    }
    root.transform_->MarkDirty();
    // During a load the copy stays asleep, and whoever set loadingScene_ wakes it afterwards.
    if (!loadingScene_) AwakeObjectTree(root);
    return root;
}

GameObject& World::Instantiate(const GameObject& original, Vector3 position, Quaternion rotation, Transform* parent) {
    // Place before waking, so Awake sees the final pose.
    bool wasLoading = loadingScene_;
    int savedHandle = loadingSceneHandle_;
    if (!wasLoading) {
        // Raising the flag makes the inner Instantiate skip its wake step. The handle set next is
        // the scene the copy should join, because the inner call reads it for a copy without a
        // parent.
        loadingScene_ = true;
        loadingSceneHandle_ = parent ? parent->gameObject().sceneHandle_ : EnsureActiveScene().handle_;
    }
    GameObject& g = Instantiate(original, parent);
    g.transform().SetPositionAndRotation(position, rotation);
    // When a load was already under way, its flags are left alone and waking is left to it.
    if (!wasLoading) {
        loadingScene_ = false;
        loadingSceneHandle_ = savedHandle;
        AwakeObjectTree(g);
    }
    return g;
}

// Requests destruction without doing it at once. Objects, components and delayed requests go to
// separate queues that ProcessEndOfFrame empties, so the target remains valid for the rest of the
// update passes.
void World::Destroy(Object* object, float delay) {
    if (!object || !object->alive()) return;
    if (delay > 0) {
        // At time 10 with a delay of 2 the request is due at 12, and it is carried out at the end
        // of the first frame whose time has reached 12.
        delayedDestroys_.push_back({Ref<Object>(object), time_.time + static_cast<double>(delay)});
        return;
    }
    if (auto* g = dynamic_cast<GameObject*>(object)) {
        if (g->destroyRequested_) return;
        destroyQueue_.emplace_back(g);
        return;
    }
    if (auto* c = dynamic_cast<Component*>(object)) {
        if (dynamic_cast<Transform*>(c)) {
            LogWarning("'{}': a Transform cannot be destroyed on its own; destroy the GameObject", c->name());
            return;
        }
        destroyComponentQueue_.emplace_back(c);
    }
}

// Destroys before returning, with OnDisable and OnDestroy run inside this call. The caller's
// pointer is dangling afterwards.
void World::DestroyImmediate(Object* object) {
    if (!object || !object->alive()) return;
    if (auto* g = dynamic_cast<GameObject*>(object)) {
        if (!g->destroyRequested_) DestroyNow(*g);
        return;
    }
    if (auto* c = dynamic_cast<Component*>(object)) {
        if (dynamic_cast<Transform*>(c)) {
            LogWarning("'{}': a Transform cannot be destroyed on its own; destroy the GameObject", c->name());
            return;
        }
        DestroyComponentNow(*c);
    }
}

// Takes one component off a living object. It is disabled and its routines and timed calls are
// stopped before OnDestroy, which runs only if Awake did.
void World::DestroyComponentNow(Component& c) {
    if (!c.alive()) return;
    GameObject& g = c.gameObject();
    DisableComponent(c);
    StopRoutines(c);
    CancelInvoke(c);
    if (c.awoken_) c.OnDestroy();
    index_->RemoveComponent(c);
    auto& comps = g.components_;
    // The position is looked up after the callbacks, since they may have added or removed other
    // components.
    for (size_t i = 0; i < comps.size(); ++i) {
        if (comps[i].get() != &c) continue;
        // Ownership moves to a local, so the component is out of its object's list and its Refs
        // are emptied before its memory is freed at the end of this block.
        std::unique_ptr<Component> owned = std::move(comps[i]);
        comps.erase(comps.begin() + static_cast<long>(i));
        owned->ReleaseHandle();
        break;
    }
}

// Destroys a whole subtree. The components are disabled throughout before the first OnDestroy, so
// no OnDestroy in this tree runs while a sibling is still enabled.
void World::DestroyNow(GameObject& object) {
    std::vector<GameObject*> subtree;
    CollectSubtree(object, subtree);
    // Marked up front for the whole subtree, so callbacks below can neither enable these
    // components again nor start a second destruction of the same objects.
    for (GameObject* g : subtree) g->destroyRequested_ = true;
    // OnDisable for everything that was enabled, then OnDestroy, parents first.
    for (GameObject* g : subtree) {
        SetActiveInHierarchy(*g, false);
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component& c = *g->components_[i];
            DisableComponent(c);
            StopRoutines(c);
            CancelInvoke(c);
        }
    }
    for (GameObject* g : subtree)
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component& c = *g->components_[i];
            if (c.awoken_ && c.alive()) {
                // Cleared before the call, so a nested teardown does not run OnDestroy twice.
                c.awoken_ = false;
                c.OnDestroy();
            }
        }
    Transform& t = object.transform();
    if (t.parent_) {
        // Only the top object is unlinked; links inside the subtree go away with the objects
        // themselves.
        t.DetachFromParent();
    } else if (!object.isTemplate_) {
        RemoveRoot(object);
    }
    // Children first, so no object outlives its subtree in the table.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) ReleaseObject(**it);
}

// Removes one object from the index, the lists and the table, and frees it. No game callbacks run
// here, so callers that need OnDisable or OnDestroy must have called them before.
void World::ReleaseObject(GameObject& object) {
    index_->RemoveTagged(object);
    for (auto& c : object.components_) {
        index_->RemoveComponent(*c);
        RemoveFromLists(*c);
        c->ReleaseHandle();
    }
    object.ReleaseHandle();
    size_t index = object.worldIndex_;
    FOAM_ASSERT(index < objects_.size() && objects_[index].get() == &object);
    std::unique_ptr<GameObject> owned = std::move(objects_[index]);
    // The last object fills the gap, so removal needs no shifting. From A, B, C, D, releasing B
    // gives A, D, C, and D's worldIndex_ changes from 3 to 1. The order of objects_ therefore
    // carries no meaning.
    if (index + 1 != objects_.size()) {
        objects_[index] = std::move(objects_.back());
        objects_[index]->worldIndex_ = index;
    }
    objects_.pop_back();
    // `owned` is destroyed here, taking its components with it.
}

void World::DontDestroyOnLoad(GameObject& object) {
    GameObject* root = &object.transform().root().gameObject();
    if (root != &object) LogWarning("DontDestroyOnLoad('{}'): only root objects persist; applied to its root '{}'",
                                    object.name(), root->name());
    if (root->isTemplate_ || root->sceneHandle_ == persistent_->handle_) return;
    // Once out of its scene's roots, the tree is not reached by UnloadScene, which destroys what
    // hangs under those roots. This must happen while the old sceneHandle_ is still set.
    RemoveRoot(*root);
    std::vector<GameObject*> subtree;
    CollectSubtree(*root, subtree);
    for (GameObject* g : subtree) g->sceneHandle_ = persistent_->handle_;
    persistent_->roots_.push_back(root);
}

void World::ProcessEndOfFrame() {
    // OnDestroy can ask for more destruction, so the queues are drained in rounds. After 8 rounds
    // the remainder waits for the next frame.
    for (int round = 0; round < 8; ++round) {
        for (auto& d : delayedDestroys_) {
            if (!d.object || d.due > time_.time) continue;
            Object* o = d.object.get();
            d.object.reset();
            // With a delay of 0 this only appends to the two queues below, so delayedDestroys_
            // does not change while it is being walked.
            Destroy(o, 0);
        }
        delayedDestroys_.erase(std::remove_if(delayedDestroys_.begin(), delayedDestroys_.end(),
                                              [](const DelayedDestroy& d) { return !d.object; }),
                               delayedDestroys_.end());
        if (destroyQueue_.empty() && destroyComponentQueue_.empty()) break;
        // The queue is moved to a local first, because callbacks may add requests to the member;
        // those are handled in the next round.
        auto comps = std::move(destroyComponentQueue_);
        destroyComponentQueue_.clear();
        for (auto& c : comps)
            if (c) DestroyComponentNow(*c);
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& g : objs)
            if (g && !g->destroyRequested_) DestroyNow(*g);
    }

    if (!pendingLoads_.empty()) {
        // A load requested while these run, for example from an Awake, goes into the emptied
        // member and is handled at the end of the next frame.
        auto loads = std::move(pendingLoads_);
        pendingLoads_.clear();
        for (auto& l : loads) {
            if (l.op && !l.op->allowSceneActivation) {
                l.op->progress_ = 0.9f;  // loaded as far as it goes while activation is held
                pendingLoads_.push_back(l);
                continue;
            }
            DoLoadScene(l.buildIndex, l.mode, l.op);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// finding

void World::VisitObjects(bool includeInactive, const std::function<bool(GameObject&)>& fn) const {
    std::function<bool(GameObject&)> visit = [&](GameObject& g) -> bool {
        if (!includeInactive && !g.activeInHierarchy_) return true;
        if (!fn(g)) return false;
        for (Transform* c : g.transform().children_)
            if (!visit(c->gameObject())) return false;
        return true;
    };
    auto visitScene = [&](const Scene& s) {
        // The root list is copied, so fn may change which objects are roots without upsetting this
        // loop.
        std::vector<GameObject*> roots = s.roots_;
        for (GameObject* r : roots)
            if (!visit(*r)) return false;
        return true;
    };
    for (auto& s : scenes_)
        if (s->loaded_ && !visitScene(*s)) return;
    visitScene(*persistent_);
}

// Finds active objects only. A name without a slash matches at any depth; a name with one is taken
// as a path from a root. "Hero/Body/Arm" and "/Hero/Body/Arm" both look for root "Hero" and then
// "Body/Arm" below it.
GameObject* World::Find(std::string_view nameOrPath) const {
    if (nameOrPath.empty()) return nullptr;
    size_t slash = nameOrPath.find('/', nameOrPath.front() == '/' ? 1 : 0);
    if (nameOrPath.front() == '/' || slash != std::string_view::npos) {
        std::string_view p = nameOrPath.front() == '/' ? nameOrPath.substr(1) : nameOrPath;
        size_t cut = p.find('/');
        std::string_view rootName = p.substr(0, cut);
        std::string_view rest = cut == std::string_view::npos ? std::string_view{} : p.substr(cut + 1);
        GameObject* found = nullptr;
        auto tryScene = [&](const Scene& s) {
            for (GameObject* r : s.roots_) {
                // Roots may share a name, so when the rest of the path fails under one root, the
                // search goes on to the next.
                if (r->name() != rootName || !r->activeInHierarchy_) continue;
                Transform* t = rest.empty() ? &r->transform() : r->transform().Find(rest);
                if (t && t->gameObject().activeInHierarchy_) {
                    found = &t->gameObject();
                    return true;
                }
            }
            return false;
        };
        for (auto& s : scenes_)
            if (s->loaded_ && tryScene(*s)) return found;
        tryScene(*persistent_);
        return found;
    }
    GameObject* found = nullptr;
    VisitObjects(false, [&](GameObject& g) {
        if (g.name() == nameOrPath) found = &g;
        return found == nullptr;
    });
    return found;
}

GameObject* World::FindWithTag(std::string_view tag) const { return index_->FirstWithTag(tag); }

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    index_->CollectWithTag(tag, out);
    return out;
}

// Reuses the caller's vector: old contents are dropped, but its capacity can serve again, which
// suits searches made every frame.
void World::FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    out.clear();
    index_->CollectWithTag(tag, out);
}

void World::CollectOfType(std::type_index type, void* (*cast)(Component*), bool includeInactive, size_t limit,
                          std::vector<void*>& out) const {
    index_->Collect(type, cast, includeInactive, limit, out);
}

// Names are gathered from the object up to its root and then joined in reverse, giving
// "/Hero/Body/Arm" for Arm. Find accepts this form, though it returns the first match if names
// repeat.
std::string World::PathOf(const GameObject& object) {
    std::vector<const std::string*> names;
    for (const Transform* t = &object.transform(); t; t = t->parent()) names.push_back(&t->gameObject().name());
    std::string out;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        out += '/';
        out += **it;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------
// layers

const std::vector<std::string>& World::BuiltinLayerNames() {
    static const std::vector<std::string> names = [] {
        // Has 32 entries, one per layer number; those left empty are unnamed layers.
        std::vector<std::string> n(32);
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}

// An empty entry keeps the present name, so a short or partly filled list does not erase the
// built-in ones. Entries beyond the table are ignored.
void World::SetLayerNames(const std::vector<std::string>& names) {
    for (size_t i = 0; i < names.size() && i < layerNames_.size(); ++i)
        if (!names[i].empty()) layerNames_[i] = names[i];
}

// Unnamed layers are skipped, so an empty name gives -1 and not the first unnamed layer.
int World::LayerFromName(std::string_view name) const {
    for (size_t i = 0; i < layerNames_.size(); ++i)
        if (!layerNames_[i].empty() && layerNames_[i] == name) return static_cast<int>(i);
    return -1;
}

// Hands over the list of changed transforms and leaves the caller's emptied vector in its place,
// so both buffers keep being reused. Entries can be null, and the caller has to skip them.
void World::TakePhysicsChanges(std::vector<Transform*>& out) {
    out.clear();
    out.swap(physicsChanges_);
    for (Transform* t : out)
        if (t) t->physicsSlot_ = -1;
}

// The view points into layerNames_, so it must not be kept across a SetLayerNames call. A number
// outside the table gives an empty view.
std::string_view World::LayerName(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(layerNames_.size())) return {};
    return layerNames_[static_cast<size_t>(layer)];
}

// ---------------------------------------------------------------------------------------------------
// scenes

Scene& World::CreateScene(std::string name) {
    auto s = std::make_unique<Scene>();
    s->handle_ = nextSceneHandle_++;
    s->name_ = std::move(name);
    s->loaded_ = true;
    Scene& ref = *s;
    scenes_.push_back(std::move(s));
    if (!activeScene_) activeScene_ = &ref;
    return ref;
}

Scene* World::activeScene() const { return activeScene_; }

void World::SetActiveScene(Scene& scene) {
    if (scene.persistent_ || !scene.loaded_) return;
    activeScene_ = &scene;
}

std::vector<Scene*> World::loadedScenes() const {
    std::vector<Scene*> out;
    for (auto& s : scenes_)
        if (s->loaded_) out.push_back(s.get());
    return out;
}

Scene* World::FindScene(int handle) const {
    if (handle == persistent_->handle_) return persistent_.get();
    for (auto& s : scenes_)
        if (s->handle_ == handle) return s.get();
    return nullptr;
}

int World::BuildIndexOf(std::string_view sceneName) const {
    for (size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i].name == sceneName) return static_cast<int>(i);
    return -1;
}

// Destroys a scene's objects, tells services and listeners, and frees the Scene. Both are told
// while the Scene object still exists, but the caller's reference is invalid once this returns.
void World::UnloadScene(Scene& scene) {
    if (scene.persistent_ || !scene.loaded_) return;
    // Copied because DestroyNow takes each root out of scene.roots_ as it goes.
    std::vector<GameObject*> roots = scene.roots_;
    for (GameObject* r : roots)
        if (r->alive() && !r->destroyRequested_) DestroyNow(*r);
    scene.loaded_ = false;
    ForEachService([&](WorldService& s) { s.OnSceneUnloaded(*this, scene); });
    sceneUnloaded.Invoke(scene);
    if (activeScene_ == &scene) {
        // The first other loaded scene takes over. If there is none, the active scene stays null
        // until EnsureActiveScene or a later load supplies one.
        activeScene_ = nullptr;
        for (auto& s : scenes_)
            if (s->loaded_ && s.get() != &scene) {
                activeScene_ = s.get();
                break;
            }
    }
    // Keep the Scene object alive until no pending work can name it; drop unloaded ones now.
    scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(),
                                 [&](const std::unique_ptr<Scene>& s) { return s.get() == &scene; }),
                  scenes_.end());
}

void World::UnloadAllScenes() {
    // Works from a separate list, because UnloadScene erases from scenes_. The persistent scene is
    // not in it.
    std::vector<Scene*> loaded = loadedScenes();
    for (Scene* s : loaded) UnloadScene(*s);
}

// Only queues the load. ProcessEndOfFrame carries it out, so the calling code's scene is not torn
// down while that code is still running.
void World::LoadScene(int buildIndex, LoadSceneMode mode) { pendingLoads_.push_back({buildIndex, mode, nullptr}); }

// The returned operation is shared with the queue. Clearing allowSceneActivation on it keeps the
// load pending from frame to frame until it is set again.
std::shared_ptr<AsyncOperation> World::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    op->allowSceneActivation = true;
    pendingLoads_.push_back({buildIndex, mode, op});
    return op;
}

void World::DoLoadScene(int buildIndex, LoadSceneMode mode, std::shared_ptr<AsyncOperation> op) {
    std::string error;
    Scene* s = LoadSceneNow(buildIndex, mode, &error);
    if (op) {
        // A failed load is also marked done, so code waiting on the operation does not wait
        // forever; failed_ tells the two outcomes apart.
        op->progress_ = 1;
        op->done_ = true;
        op->failed_ = s == nullptr;
    }
}

// Loads at once, without waiting for the end of the frame. A bad index is logged, copied to error
// if given, and returns null with the running scenes untouched.
Scene* World::LoadSceneNow(int buildIndex, LoadSceneMode mode, std::string* error) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        std::string msg = "scene build index " + std::to_string(buildIndex) + " is not in the build list";
        LogError("{}", msg);
        if (error) *error = msg;
        return nullptr;
    }
    const BuildScene& b = buildList_[static_cast<size_t>(buildIndex)];
    return LoadSceneFileNow(b.path, b.name, buildIndex, mode, error);
}

Scene* World::LoadSceneFileNow(const std::string& path, std::string name, int buildIndex, LoadSceneMode mode,
                               std::string* error) {
    if (!sceneLoader_) {
        std::string msg = "no scene loader is installed";
        LogError("{}", msg);
        if (error) *error = msg;
        return nullptr;
    }
    // The new scene is built first: a file that fails to load leaves the running scenes as they are.
    auto owned = std::make_unique<Scene>();
    owned->handle_ = nextSceneHandle_++;
    owned->name_ = std::move(name);
    owned->path_ = path;
    owned->buildIndex_ = buildIndex;
    Scene& scene = *owned;
    // The scene is listed before loading so that FindScene can resolve its handle when roots are
    // added. loaded_ is still false, so searches do not see the unfinished scene.
    scenes_.push_back(std::move(owned));

    bool wasLoading = loadingScene_;
    int savedHandle = loadingSceneHandle_;
    loadingScene_ = true;
    loadingSceneHandle_ = scene.handle_;
    std::string msg;
    bool ok = sceneLoader_(*this, scene, path, msg);
    // Restored before anything wakes, because objects created from an Awake should be activated
    // normally and not held back as part of the load.
    loadingScene_ = wasLoading;
    loadingSceneHandle_ = savedHandle;

    if (!ok) {
        // Nothing of a bad scene is kept; its objects never woke, so no callbacks run.
        std::vector<GameObject*> roots = scene.roots_;
        for (GameObject* r : roots) {
            std::vector<GameObject*> subtree;
            CollectSubtree(*r, subtree);
            for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) ReleaseObject(**it);
        }
        scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(),
                                     [&](const std::unique_ptr<Scene>& s) { return s.get() == &scene; }),
                      scenes_.end());
        LogError("{}", msg);
        if (error) *error = msg;
        ++failedSceneLoads_;
        return nullptr;
    }
    // The old scenes go once the new one has been built but before it wakes, so its Awake calls do
    // not find objects of the old scenes. Objects in the persistent scene stay.
    if (mode == LoadSceneMode::Single) {
        for (Scene* other : loadedScenes())
            if (other != &scene) UnloadScene(*other);
    }
    scene.loaded_ = true;
    if (mode == LoadSceneMode::Single || !activeScene_) activeScene_ = &scene;
    // A copy, since Awake may add or remove roots.
    std::vector<GameObject*> roots = scene.roots_;
    for (GameObject* r : roots)
        if (r->alive()) AwakeObjectTree(*r);
    // Listeners run after Awake and OnEnable of the new objects, but before their Start, which
    // waits in the queue for the next RunPendingStarts.
    sceneLoaded.Invoke(scene, mode);
    return &scene;
}

// ---------------------------------------------------------------------------------------------------
// scheduled calls

bool World::Schedule(Component& target, std::string_view operation, double due, float repeat, const MessageArg& arg,
                     const char* what) {
    const MethodInfo* m = target.typeInfo() ? target.typeInfo()->FindMethod(operation) : nullptr;
    MessageArg converted;
    if (!m) {
        LogWarning("{}: '{}' has no operation {} on '{}'", what, target.typeName(), operation, target.name());
        // An unknown operation is still queued with its argument unconverted, and InvokeMethod
        // receives it by name when it is due.
        converted = arg;
    } else {
        std::string problem;
        if (!ConvertMessageArg(arg, m->arg, converted, problem)) {
            LogWarning("{}: {}.{} on '{}' takes {}: {}; the call was not scheduled", what, target.typeName(),
                       operation, target.name(), ArgKindName(m->arg), problem);
            return false;
        }
    }
    invocations_.push_back({Ref<Component>(&target), &target, std::string(operation), due, repeat, repeat > 0, false,
                            ++nextInvocationSeq_, std::move(converted)});
    return true;
}

// A negative delay counts as 0, so at time 3 a delay of -1 is due at 3 and runs in the next
// RunInvocations.
bool World::Invoke(Component& target, std::string_view operation, float delay, const MessageArg& arg) {
    return Schedule(target, operation, time_.time + static_cast<double>(std::max(0.0f, delay)), 0, arg, "Invoke");
}

bool World::InvokeRepeating(Component& target, std::string_view operation, float firstDelay, float repeatRate,
                            const MessageArg& arg) {
    // The negated test also catches NaN. The rate is then passed on as 0, which Schedule stores as
    // a call that does not repeat.
    if (!(repeatRate > 0)) LogWarning("InvokeRepeating {}: a repeat rate of {} runs it once", operation, repeatRate);
    return Schedule(target, operation, time_.time + static_cast<double>(std::max(0.0f, firstDelay)),
                    repeatRate > 0 ? repeatRate : 0, arg, "InvokeRepeating");
}

void World::CancelInvoke(Component& target) {
    // Entries are matched by address and marked, not erased, so this can be called from an
    // operation that RunInvocations is running.
    for (auto& i : invocations_)
        if (i.key == &target) i.cancelled = true;
}

void World::CancelInvoke(Component& target, std::string_view operation) {
    for (auto& i : invocations_)
        if (i.key == &target && i.operation == operation) i.cancelled = true;
}

// A one-shot call is marked cancelled just before it runs, so asking from inside it does not count
// the call in progress.
bool World::IsInvoking(const Component& target) const {
    for (auto& i : invocations_)
        if (i.key == &target && !i.cancelled && i.target) return true;
    return false;
}

bool World::IsInvoking(const Component& target, std::string_view operation) const {
    for (auto& i : invocations_)
        if (i.key == &target && !i.cancelled && i.target && i.operation == operation) return true;
    return false;
}

// Runs the timed calls that are due. Their sequence numbers are noted first and looked up again
// one by one, because an operation may schedule further calls and move the vector's contents.
void World::RunInvocations() {
    if (invocations_.empty()) return;
    // Due calls in order of due time, then of scheduling; calls scheduled meanwhile wait a frame.
    std::vector<size_t> due;
    for (size_t i = 0; i < invocations_.size(); ++i)
        if (!invocations_[i].cancelled && invocations_[i].target && invocations_[i].due <= time_.time) due.push_back(i);
    std::sort(due.begin(), due.end(), [&](size_t a, size_t b) {
        if (invocations_[a].due != invocations_[b].due) return invocations_[a].due < invocations_[b].due;
        return invocations_[a].seq < invocations_[b].seq;
    });
    std::vector<uint64_t> dueSeqs;
    for (size_t i : due) dueSeqs.push_back(invocations_[i].seq);
    for (uint64_t seq : dueSeqs) {
        auto it = std::find_if(invocations_.begin(), invocations_.end(), [&](const Invocation& v) { return v.seq == seq; });
        // An earlier call in this pass may have cancelled this one or destroyed its target.
        if (it == invocations_.end() || it->cancelled || !it->target) continue;
        Component* target = it->target.get();
        // Name and argument are copied out, since the entry may move while the operation runs.
        std::string op = it->operation;
        MessageArg arg = it->arg;
        // Updated before the call, so the operation can cancel its own repetition. The interval is
        // added to the due time, not to the current time, so lateness does not add up. A call due
        // at 1.0 with interval 0.1 that runs at 1.25 becomes due at 1.1 and runs again in the next
        // frame, once per pass.
        if (it->repeating) it->due += it->repeat;
        else it->cancelled = true;
        InvokeMethod(*target, op, arg);
    }
    invocations_.erase(std::remove_if(invocations_.begin(), invocations_.end(),
                                      [](const Invocation& v) { return v.cancelled || !v.target; }),
                       invocations_.end());
}

// ---------------------------------------------------------------------------------------------------
// routines

CoroutineHandle World::StartCoroutine(Behaviour& owner, Coroutine routine) {
    // Refused only when the object itself is inactive. A disabled behaviour on an active object
    // may start routines, which matches disabling leaving them running.
    if (!owner.isActiveAndEnabled() && !owner.gameObject().activeInHierarchy()) {
        LogWarning("StartCoroutine on '{}': the object is inactive; the routine was not started", owner.name());
        return {};
    }
    return coroutines_->Start(owner, std::move(routine));
}

void World::StopCoroutine(CoroutineHandle handle) {
    if (handle) coroutines_->Stop(handle);
}

void World::StopAllCoroutines(const Behaviour& owner) { coroutines_->StopAll(owner); }

bool World::IsRunning(CoroutineHandle handle) const { return handle && coroutines_->IsRunning(handle); }

// ---------------------------------------------------------------------------------------------------
// services

void World::ForEachService(const std::function<void(WorldService&)>& fn) {
    if (hookOrderDirty_ && serviceLoopDepth_ == 0) {
        hookOrder_.clear();
        for (auto& s : ownedServices_) hookOrder_.push_back(s.get());
        hookOrderDirty_ = false;
        // Replaced services are freed here, after hookOrder_ was rebuilt without them and while no
        // loop is running that could still call them.
        retiredServices_.clear();
    }
    ++serviceLoopDepth_;
    // Services added during the loop join from the next hook on; replaced ones die after it.
    size_t n = hookOrder_.size();
    for (size_t i = 0; i < n; ++i) fn(*hookOrder_[i]);
    --serviceLoopDepth_;
}

// Adds a service or replaces the one registered under the same type. The new one takes part in
// hooks from the next rebuild of the order.
void World::RegisterService(std::type_index type, void* typed, std::unique_ptr<WorldService> service) {
    WorldService* raw = service.get();
    auto old = services_.find(type);
    if (old != services_.end()) {
        for (auto it = ownedServices_.begin(); it != ownedServices_.end(); ++it) {
            if (static_cast<void*>(it->get()) != old->second) continue;
            // Kept alive and not freed at once, because the replacement may happen inside one of
            // the old service's own hooks.
            retiredServices_.push_back(std::move(*it));
            ownedServices_.erase(it);
            break;
        }
    }
    hookOrderDirty_ = true;
    services_[type] = typed;
    // Services stay sorted by order, and equal values keep their registration order: with 0, 10,
    // 10 present, another 10 goes to the end.
    auto pos = std::upper_bound(ownedServices_.begin(), ownedServices_.end(), raw->order(),
                                [](int order, const std::unique_ptr<WorldService>& s) { return order < s->order(); });
    ownedServices_.insert(pos, std::move(service));
}

}  // namespace engine
