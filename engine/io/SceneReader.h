// engine/io/SceneReader.h — builds the objects of one scene or prefab file (see SceneFile.h).
//
// One reader per file: it creates the objects, binds their fields through the registry, queues
// references and resolves them once the whole file exists, and collects every error on the way.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_set>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/core/World.h"

namespace engine::io {

class SceneReader final : public ReadContext {
public:
    enum class Mode { Scene, Prefab };

    // `file` names the file in messages; `prefabPath` is the resource path of a prefab being read.
    SceneReader(World& world, std::string file, Mode mode, std::string prefabPath = {});

    // Scene mode: builds {"objects": [...]} into the scene being loaded. False on any error.
    bool ReadScene(const Json& document);
    // Prefab mode: builds the root object as a template. nullptr on any error (nothing is kept).
    GameObject* ReadPrefab(const Json& document);

    bool failed() const { return !errors_.empty(); }
    const std::vector<std::string>& errors() const { return errors_; }
    // Every error on its own line (long lists end with a count of the rest).
    std::string ErrorText() const;

    // ReadContext
    void Error(const std::string& message) override;
    void DeferReference(const std::string& ref, std::function<bool(Object*)> assign) override;
    std::shared_ptr<void> LoadAsset(std::type_index type, const std::string& path) override;
    World* world() override { return &world_; }

    static constexpr int64_t kMaxGridCells = 100000;
    static constexpr int kMaxDepth = 200;  // levels of nested objects in one file
    static constexpr size_t kMaxObjects = 200000;  // objects one file may make, grids and instances included

private:
    struct Cell {
        int64_t index = 0;  // among generated cells
        int x = 0, y = 0, z = 0;
        Vector3 position;  // local position of the cell in the grid's object
    };
    struct Deferred {
        std::string ref;
        std::string path;
        std::function<bool(Object*)> assign;
        const Component* component = nullptr;  // the field being read when it was queued
        const FieldInfo* field = nullptr;
    };

    GameObject* BuildObject(const Json& j, const std::string& at, Transform* parent, const Cell* cell);
    GameObject* BuildPlainObject(const Json& j, const std::string& at, Transform* parent, const Cell* cell);
    GameObject* BuildPrefabInstance(const Json& j, const std::string& at, Transform* parent, const Cell* cell);
    GameObject* NewObject(std::string name, Transform* parent);
    GameObject& CopyTemplate(const GameObject& source, Transform& parent);
    GameObject* LoadPrefab(const std::string& prefabPath, const std::string& at);  // template root
    bool SetProperty(GameObject& g, std::string_view key, const Json& v, const std::string& at);
    bool SetTransformValue(Transform& t, std::string_view key, const Json& v, const std::string& at);
    bool ReadName(const Json& j, const std::string& at, const Cell* cell, std::string& name);
    void ReadObjectProperties(const Json& j, const std::string& at, GameObject& g);
    void ReadTransform(const Json& j, const std::string& at, Transform& t);
    void ReadComponents(const Json& j, const std::string& at, GameObject& g);
    void ReadComponent(const Json& j, const std::string& at, GameObject& g);
    void ReadField(Component& c, const FieldInfo& f, const Json& value, const std::string& at);
    bool ReadEnabled(Component& c, const Json& value, const std::string& at);
    void ReadChildren(const Json& j, const std::string& at, GameObject& g);
    void ApplyOverrides(const Json& j, const std::string& at, GameObject& root, size_t deferredStart);
    void ApplyOverride(const std::string& key, const Json& value, const std::string& at, GameObject& root,
                       size_t deferredStart);
    struct GridSpec;
    bool ReadGridSpec(const Json& j, const std::string& at, GridSpec& gridSpec);
    void ReadGridCells(const Json& j, const std::string& at, const GridSpec& gridSpec, std::unordered_set<int64_t>& out);
    void BuildGrid(const Json& j, const std::string& at, GameObject& container);
    void ResolveReferences();
    void Resolve(Deferred& d);
    GameObject* FindObject(std::string_view objectPath) const;
    void Fail(const std::string& at, const std::string& message);
    void FlushAssetError(const std::string& at);

    World& world_;
    std::string file_;
    Mode mode_;
    std::string prefabPath_;
    std::vector<std::string> errors_;
    size_t reported_ = 0;                   // Fail calls, duplicates included
    std::unordered_set<std::string> seen_;  // identical messages (grid cells) are reported once
    std::vector<Deferred> deferred_;
    std::vector<GameObject*> roots_;
    int depth_ = 0;
    size_t objectsAtStart_ = 0;
    bool objectCapReported_ = false;
    std::string assetError_;  // a failed LoadAsset of the field being read
    const Component* readingComponent_ = nullptr;
    const FieldInfo* readingField_ = nullptr;
};

// "~" → "~0", "/" → "~1" (a JSON pointer segment).
std::string EscapePointer(std::string_view key);

}  // namespace engine::io
