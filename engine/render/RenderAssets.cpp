/*
 * Turns the mesh, material and texture fields of scene files into shared pointers and back, and
 * supplies the loaders behind asset paths. A material or texture path goes to the context's asset
 * loader, while inline definitions are parsed here by ReadMeshJson and ReadMaterialJson. Inline
 * results are kept in tables belonging to the world, keyed by their JSON text, so a second
 * identical definition returns the first object while it lives. A process-wide record ties built
 * meshes to their text, which lets the mesh writer emit the definition again. Failures are
 * reported through the context, and the field being read keeps its former value.
 */
#include "engine/render/RenderAssets.h"

#include <fstream>
#include <mutex>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/MeshBuilder.h"

namespace engine {

namespace {

// Inline definitions written alike share one asset (keyed by their JSON text); weak so unused ones go.
template <typename T>
class InternTable {
public:
    // Returns null both for a text never stored and for one whose asset has died since, so callers
    // have a single miss case: build the asset and Put it, which overwrites the expired entry.
    std::shared_ptr<T> Find(const std::string& key) {
        std::lock_guard lock(mutex_);
        auto it = table_.find(key);
        return it == table_.end() ? nullptr : it->second.lock();
    }
    void Put(const std::string& key, const std::shared_ptr<T>& v) {
        std::lock_guard lock(mutex_);
        table_[key] = v;
    }

private:
    std::mutex mutex_;
    std::unordered_map<std::string, std::weak_ptr<T>> table_;
};

// The world's tables of shared inline definitions: two worlds reading the same scene text get meshes
// and materials of their own (a material edited in one world never shows in the other).
class RenderAssetTables final : public WorldService {
public:
    // Creates the tables on first use in a world. A context without a world gives null, and the
    // readers then build a fresh asset at each call instead of sharing.
    static RenderAssetTables* Of(ReadContext& ctx) {
        World* world = ctx.world();
        if (!world) return nullptr;
        if (auto* t = world->GetService<RenderAssetTables>()) return t;
        return &world->AddService(std::make_unique<RenderAssetTables>());
    }
    InternTable<Mesh> meshes;
    InternTable<Material> materials;
};

// Which definition text an interned (read-only) mesh was made from, for writing it back; weak, so it
// holds no mesh and lets no world reach another's.
class MeshDefinitions {
public:
    // The serial is stored beside the address because an address alone does not identify a mesh
    // once the allocator reuses it. A Put for the same address replaces the older record.
    void Put(const Mesh* mesh, std::string key) {
        std::lock_guard lock(mutex_);
        keys_[mesh] = {mesh->serial(), std::move(key)};
    }
    // An empty result means no definition is known. It cannot be confused with a real one, which
    // is the dump of a JSON object and so has at least its braces.
    std::string KeyOf(const Mesh* mesh) {
        std::lock_guard lock(mutex_);
        auto it = keys_.find(mesh);
        // The address may belong to a newer mesh than the one recorded.
        return it != keys_.end() && it->second.first == mesh->serial() ? it->second.second : std::string();
    }

private:
    std::mutex mutex_;
    std::unordered_map<const Mesh*, std::pair<uint64_t, std::string>> keys_;
};

// One record for the whole process rather than one per world, since the writer looks a mesh up by
// its pointer alone.
MeshDefinitions& Definitions() {
    static MeshDefinitions d;
    return d;
}

// Reading outside a scene file (material files): references are not allowed, assets come from the world.
class FileReadContext final : public ReadContext {
public:
    FileReadContext(World& w, std::string file) : world_(w), file_(std::move(file)) {}
    // Keeps the first message and drops later ones, so the caller sees the failure that stopped
    // the read. With file a.mat.json and path .color the text starts "a.mat.json at .color: ".
    void Error(const std::string& message) override {
        if (error.empty()) error = file_ + (path.empty() ? "" : " at " + path) + ": " + message;
    }
    void DeferReference(const std::string& ref, std::function<bool(Object*)>) override {
        Error("object references ('" + ref + "') are not allowed here");
    }
    // This is how a texture named inside a material file gets loaded: ReadKey reaches the texture
    // reader, which calls back here.
    std::shared_ptr<void> LoadAsset(std::type_index type, const std::string& p) override {
        return world_.resources().LoadUntyped(type, p, nullptr);
    }
    World* world() override { return &world_; }
    std::string error;

private:
    World& world_;
    std::string file_;
};

// A missing key counts as success and leaves `out` alone, so the value the caller put there
// beforehand is the default. During the read ctx.path is extended by the key, for example from
// "mesh" to "mesh.radius", so that errors name the exact spot. It is restored on success and
// failure alike, since the caller goes on using the same context.
bool ReadFloatKey(const Json& obj, const char* key, float& out, ReadContext& ctx) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    std::string base = ctx.path;
    ctx.path = base + "." + key;
    bool ok = FieldTraits<float>::Read(out, *it, ctx);
    ctx.path = base;
    return ok;
}

bool ReadIntKey(const Json& obj, const char* key, int& out, ReadContext& ctx) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    std::string base = ctx.path;
    ctx.path = base + "." + key;
    bool ok = FieldTraits<int>::Read(out, *it, ctx);
    ctx.path = base;
    return ok;
}

// The type of `out` selects the FieldTraits reader, so colours, vectors, flags and texture
// pointers can all go through here. For a material's texture this means a nested asset load, not
// just a parse.
template <typename T>
bool ReadKey(const Json& obj, const char* key, T& out, ReadContext& ctx) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    std::string base = ctx.path;
    ctx.path = base + "." + key;
    bool ok = FieldTraits<T>::Read(out, *it, ctx);
    ctx.path = base;
    return ok;
}

// The key readers treat an absent key as a default, so a misspelt one would pass silently without
// this check. It stops at the first unknown key.
bool CheckKeys(const Json& obj, std::initializer_list<const char*> allowed, ReadContext& ctx) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool known = false;
        for (const char* a : allowed) known = known || it.key() == a;
        if (!known) {
            ctx.Error("unknown key '" + it.key() + "'");
            return false;
        }
    }
    return true;
}

// The path arrives without its extension: a path ending in "sprites/wrap" opens
// "sprites/wrap.png".
std::shared_ptr<Texture> LoadTextureAsset(World&, const std::string& fullPath, std::string& error) {
    auto tex = Texture::LoadFile(fullPath + ".png", error);
    return tex;
}

std::shared_ptr<Material> LoadMaterialAsset(World& world, const std::string& fullPath, std::string& error) {
    const std::string file = fullPath + ".mat.json";
    std::ifstream in(file);
    if (!in) {
        error = "cannot open '" + file + "'";
        return nullptr;
    }
    // The `false` turns parse exceptions off: malformed text yields a discarded value, tested
    // next, instead of a throw.
    Json j = Json::parse(in, nullptr, false);
    if (j.is_discarded()) {
        error = "'" + file + "' is not valid JSON";
        return nullptr;
    }
    FileReadContext ctx(world, file);
    auto m = ReadMaterialJson(j, ctx);
    if (!m) {
        error = ctx.error.empty() ? "bad material file '" + file + "'" : ctx.error;
        return nullptr;
    }
    // A name given in the file wins; otherwise the path without its extension serves as the name.
    if (m->name.empty()) m->name = fullPath;
    return m;
}

}  // namespace

void RegisterRenderAssetLoaders() {
    // The service and the material and texture readers all call this, so paths resolve whichever
    // runs first. The once flag keeps the loaders from being registered again, even with several
    // threads.
    static std::once_flag once;
    std::call_once(once, [] {
        // The loaded pointer is handed over as shared_ptr<void>, which still deletes it as its
        // real type. The field readers cast it back without a check, so the typeid given here must
        // match what the loader returns.
        RegisterAssetLoader(typeid(Texture), [](World& w, const std::string& p, std::string& e) -> std::shared_ptr<void> {
            return LoadTextureAsset(w, p, e);
        });
        RegisterAssetLoader(typeid(Material), [](World& w, const std::string& p, std::string& e) -> std::shared_ptr<void> {
            return LoadMaterialAsset(w, p, e);
        });
    });
}

// Builds a new Material at each call; sharing inline ones is up to the field reader. Keys not
// given keep the values a new Material starts with.
std::shared_ptr<Material> ReadMaterialJson(const Json& j, ReadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error("expected a material object");
        return nullptr;
    }
    if (!CheckKeys(j, {"name", "color", "texture", "offset", "scale", "transparent", "glossiness", "rimLight",
                       "emission", "unlit", "receiveShadows"},
                   ctx))
        return nullptr;
    auto m = std::make_shared<Material>();
    bool transparent = false;
    // The && chain stops at the first key that fails, and the half-filled material is then
    // dropped.
    bool ok = ReadKey(j, "name", m->name, ctx) && ReadKey(j, "color", m->color, ctx) &&
              ReadKey(j, "texture", m->mainTexture, ctx) && ReadKey(j, "offset", m->mainTextureOffset, ctx) &&
              ReadKey(j, "scale", m->mainTextureScale, ctx) && ReadKey(j, "transparent", transparent, ctx) &&
              ReadFloatKey(j, "glossiness", m->glossiness, ctx) && ReadFloatKey(j, "rimLight", m->rimLight, ctx) &&
              ReadKey(j, "emission", m->emission, ctx) && ReadKey(j, "unlit", m->unlit, ctx) &&
              ReadKey(j, "receiveShadows", m->receiveShadows, ctx);
    if (!ok) return nullptr;
    m->renderMode = transparent ? RenderMode::Transparent : RenderMode::Opaque;
    return m;
}

std::shared_ptr<Mesh> ReadMeshJson(const Json& j, ReadContext& ctx) {
    std::string kind;
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        // rfind with position 0 tests just the start of the string. The prefix is 10 characters
        // long, so "primitive:Box" leaves "Box" for the builder.
        if (s.rfind("primitive:", 0) != 0) {
            ctx.Error("expected \"primitive:<Name>\" or a primitive object, got \"" + s + "\"");
            return nullptr;
        }
        auto mesh = MeshBuilder::Primitive(s.substr(10));
        if (!mesh) ctx.Error("unknown primitive '" + s.substr(10) + "'");
        return mesh;
    }
    // The order of these tests matters: indexing a const Json object by a key it lacks is
    // undefined, so contains must come first, and the string test keeps the later get from
    // throwing.
    if (!j.is_object() || !j.contains("primitive") || !j["primitive"].is_string()) {
        ctx.Error("expected a mesh: \"primitive:<Name>\" or {\"primitive\": \"<Name>\", …}");
        return nullptr;
    }
    // The key is the text of the whole definition, not the resulting shape: {"primitive":"Sphere"}
    // and {"primitive":"Sphere","radius":0.5} build equal spheres but are stored as two meshes.
    // The lookup can precede validation because only definitions that passed it are stored.
    const std::string key = j.dump();
    RenderAssetTables* tables = RenderAssetTables::Of(ctx);
    if (tables)
        if (auto shared = tables->meshes.Find(key)) return shared;
    kind = j["primitive"].get<std::string>();
    std::shared_ptr<Mesh> mesh;
    // Zero in height, width, depth, segments or rings stands for "not given", and the kind chosen
    // below supplies its own default. The other values start at their real defaults.
    float radius = 0.5f, height = 0, width = 0, depth = 0, cornerRadius = 0.15f, bevel = 0.06f;
    int segments = 0, rings = 0, subdivisions = 1;
    Vector3 size = Vector3::one();
    bool ok = CheckKeys(j, {"primitive", "radius", "height", "width", "depth", "segments", "rings", "subdivisions",
                            "size", "cornerRadius", "bevel"},
                        ctx) &&
              ReadFloatKey(j, "radius", radius, ctx) && ReadFloatKey(j, "height", height, ctx) &&
              ReadFloatKey(j, "width", width, ctx) && ReadFloatKey(j, "depth", depth, ctx) &&
              ReadIntKey(j, "segments", segments, ctx) && ReadIntKey(j, "rings", rings, ctx) &&
              ReadIntKey(j, "subdivisions", subdivisions, ctx) && ReadKey(j, "size", size, ctx) &&
              ReadFloatKey(j, "cornerRadius", cornerRadius, ctx) && ReadFloatKey(j, "bevel", bevel, ctx);
    if (!ok) return nullptr;
    // The builders make about segments × rings (or subdivisions²) vertices: a file cannot ask for
    // billions of them.
    constexpr int kMaxMeshDivisions = 512;
    // The limit applies whatever the kind, so even a Box asking for 600 segments is refused. At
    // the limit, 512 segments by 512 rings come to 262,144. The path is extended by hand because
    // ReadIntKey has already restored it.
    for (auto [name, value] : {std::pair{"segments", segments}, {"rings", rings}, {"subdivisions", subdivisions}}) {
        if (value > kMaxMeshDivisions) {
            std::string base = ctx.path;
            ctx.path = base + "." + name;
            ctx.Error(std::string(name) + " must be at most " + std::to_string(kMaxMeshDivisions) + ", got " +
                      std::to_string(value));
            ctx.path = base;
            return nullptr;
        }
    }
    // Negative numbers count as not given too. A Dome with just radius 0.5 gets height 0.5, 16
    // segments and 6 rings; a Capsule without a height gets 2.
    auto orDefault = [](float v, float d) { return v > 0 ? v : d; };
    auto orDefaultInt = [](int v, int d) { return v > 0 ? v : d; };
    if (kind == "Box" || kind == "Cube") mesh = MeshBuilder::Box(size);
    else if (kind == "Sphere") mesh = MeshBuilder::Sphere(radius, orDefaultInt(segments, 24), orDefaultInt(rings, 16));
    else if (kind == "Capsule") mesh = MeshBuilder::Capsule(radius, orDefault(height, 2), orDefaultInt(segments, 24));
    else if (kind == "Cylinder") mesh = MeshBuilder::Cylinder(radius, orDefault(height, 2), orDefaultInt(segments, 24));
    else if (kind == "Plane") mesh = MeshBuilder::Plane(orDefault(width, 10), orDefault(depth, 10), subdivisions);
    else if (kind == "Quad") mesh = MeshBuilder::Quad(orDefault(width, 1), orDefault(height, 1));
    else if (kind == "Dome")
        mesh = MeshBuilder::Dome(radius, orDefault(height, radius), orDefaultInt(segments, 16), orDefaultInt(rings, 6));
    else if (kind == "RoundedKey") mesh = MeshBuilder::RoundedKey(size, cornerRadius, bevel);
    else {
        ctx.Error("unknown primitive '" + kind + "'");
        return nullptr;
    }
    // Shared by every object written alike: read-only, like the primitives.
    mesh->MakeReadOnly();
    // Stored once it is finished and read-only, so later readers never find a mesh still being
    // built. The definition is recorded even without a world, since the writer's lookup does not
    // depend on one.
    if (tables) tables->meshes.Put(key, mesh);
    Definitions().Put(mesh.get(), key);
    return mesh;
}

// The result is built in a local first, so a failed read leaves `v` as it was. Null is a valid
// value and clears it.
bool FieldTraits<std::shared_ptr<Mesh>>::Read(std::shared_ptr<Mesh>& v, const Json& j, ReadContext& ctx) {
    if (j.is_null()) {
        v = nullptr;
        return true;
    }
    auto m = ReadMeshJson(j, ctx);
    if (!m) return false;
    v = std::move(m);
    return true;
}

// A recorded definition comes first and is parsed back into the object it was dumped from. Next
// comes an asset path, and a mesh with neither is described by its name and vertex count.
Json FieldTraits<std::shared_ptr<Mesh>>::Write(const std::shared_ptr<Mesh>& v, WriteContext& ctx) {
    if (!v) return nullptr;
    std::string key = Definitions().KeyOf(v.get());
    if (!key.empty()) return Json::parse(key);
    std::string path = ctx.AssetPath(v.get());
    if (!path.empty()) return path;
    return Json{{"name", v->name}, {"vertices", v->vertexCount()}};
}

bool FieldTraits<std::shared_ptr<Material>>::Read(std::shared_ptr<Material>& v, const Json& j, ReadContext& ctx) {
    // Needed before LoadAsset, since a scene can be read in a world that has no RenderService yet.
    RegisterRenderAssetLoaders();
    if (j.is_null()) {
        v = nullptr;
        return true;
    }
    if (j.is_string()) {
        auto asset = std::static_pointer_cast<Material>(ctx.LoadAsset(typeid(Material), j.get<std::string>()));
        if (!asset) {
            ctx.Error("material '" + j.get<std::string>() + "' could not be loaded");
            return false;
        }
        v = std::move(asset);
        return true;
    }
    // Inline materials are interned by text as meshes are; one loaded by path has returned above
    // and never enters this table.
    const std::string key = j.dump();
    RenderAssetTables* tables = RenderAssetTables::Of(ctx);
    if (tables)
        if (auto shared = tables->materials.Find(key)) {
            v = shared;
            return true;
        }
    auto m = ReadMaterialJson(j, ctx);
    if (!m) return false;
    // Unlike interned meshes, the material is not made read-only, so a change to it shows on every
    // object in this world that shares it. Failed definitions are not stored, so they are parsed
    // and reported again at the next use.
    if (tables) tables->materials.Put(key, m);
    v = std::move(m);
    return true;
}

Json FieldTraits<std::shared_ptr<Material>>::Write(const std::shared_ptr<Material>& v, WriteContext& ctx) {
    if (!v) return nullptr;
    // An asset is written as its path, so its values stay in its own file.
    std::string path = ctx.AssetPath(v.get());
    if (!path.empty()) return path;
    Json j{{"color", Json::array({v->color.r, v->color.g, v->color.b, v->color.a})}};
    if (!v->name.empty()) j["name"] = v->name;
    if (v->mainTexture) j["texture"] = ctx.AssetPath(v->mainTexture.get());
    j["offset"] = Json::array({v->mainTextureOffset.x, v->mainTextureOffset.y});
    j["scale"] = Json::array({v->mainTextureScale.x, v->mainTextureScale.y});
    // Written just for transparent materials, because the reader starts from false and takes a
    // missing key as opaque.
    if (v->renderMode == RenderMode::Transparent) j["transparent"] = true;
    return j;
}

bool FieldTraits<std::shared_ptr<Texture>>::Read(std::shared_ptr<Texture>& v, const Json& j, ReadContext& ctx) {
    RegisterRenderAssetLoaders();
    if (j.is_null()) {
        v = nullptr;
        return true;
    }
    // Textures have no inline form. Checking the type first also keeps get<std::string> from
    // throwing on a number or an object.
    if (!j.is_string()) {
        ctx.Error("expected a texture path string");
        return false;
    }
    auto asset = std::static_pointer_cast<Texture>(ctx.LoadAsset(typeid(Texture), j.get<std::string>()));
    if (!asset) {
        ctx.Error("texture '" + j.get<std::string>() + "' could not be loaded");
        return false;
    }
    v = std::move(asset);
    return true;
}

Json FieldTraits<std::shared_ptr<Texture>>::Write(const std::shared_ptr<Texture>& v, WriteContext& ctx) {
    if (!v) return nullptr;
    std::string path = ctx.AssetPath(v.get());
    return path.empty() ? Json(v->name) : Json(path);
}

}  // namespace engine
