/*
 * Builds live objects from scene JSON, or sleeping templates from prefab JSON, and gathers
 * problems instead of stopping at the first. BuildObject is the recursive centre: children, grid
 * cells and prefab instances pass through it, and component fields are read by the registry's
 * codecs with this reader as their context. References met on the way are queued in `deferred_`
 * and resolved once the whole file is built. `path` holds the JSON location being read, so code
 * that calls a codec sets it first. Errors meet in Fail, whose counter `reported_` lets a caller
 * see whether a step has already explained itself.
 */
#include "engine/io/SceneReader.h"

#include <cmath>
#include <exception>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/io/Prefab.h"
#include "engine/io/PrefabLibrary.h"

namespace engine::io {

namespace {

// Limits the text that ErrorText returns; `errors_` itself keeps the full list.
constexpr size_t kMaxReportedErrors = 200;

// Extends a JSON pointer by one step. The key is escaped, so Join("/objects/0", "a/b") gives
// "/objects/0/a~1b" and a slash in a key is not taken for a new level.
std::string Join(const std::string& at, std::string_view key) { return at + "/" + EscapePointer(key); }
std::string Join(const std::string& at, size_t index) { return at + "/" + std::to_string(index); }

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Lets "prefabs/Bullet.json" and "prefabs/Bullet" count as the same prefab in the self-reference
// and loop checks. A bare ".json" is left alone, since nothing would remain of it.
std::string StripJson(std::string path) {
    if (path.size() > 5 && path.compare(path.size() - 5, 5, ".json") == 0) path.resize(path.size() - 5);
    return path;
}

// Walks from the component's own type up through its bases, so a component also counts as each
// registered type it derives from. Types are compared by address, as pointers to registry entries.
bool HasType(const Component& c, const TypeInfo* type) {
    for (const TypeInfo* t = c.typeInfo(); t; t = t->base)
        if (t == type) return true;
    return false;
}

// Takes the first match in the object's component order. The object keeps ownership of what is
// returned, and null means that nothing fits.
Component* FindComponent(const GameObject& g, const TypeInfo* type) {
    for (auto& c : g.components())
        if (HasType(*c, type)) return c.get();
    return nullptr;
}

std::string FieldList(const TypeInfo& info) {
    std::string out;
    info.ForEachField([&](const FieldInfo& f) {
        if (!out.empty()) out += ", ";
        out += f.name;
    });
    return out.empty() ? "it has no registered fields" : "fields: " + out;
}

std::string ReadOnlyMessage(const TypeInfo& info, std::string_view key) {
    return "'" + std::string(key) + "' of " + info.name + " is a read-only property; files cannot set it";
}

std::string KeyList(std::initializer_list<const char*> keys) {
    std::string out;
    for (const char* k : keys) {
        if (!out.empty()) out += ", ";
        out += k;
    }
    return out;
}

bool Contains(std::initializer_list<const char*> keys, const std::string& key) {
    for (const char* k : keys)
        if (key == k) return true;
    return false;
}

// The same jitter for a seed and cell, whatever else the file contains.
struct CellRandom {
    uint64_t state;
    // For one seed, two different cells cannot start from the same state, because adding a
    // constant and XOR with a fixed value are both reversible. The result depends on nothing but
    // these two numbers, so cells can be built in any order.
    CellRandom(uint64_t seed, uint64_t cell) : state(seed * 0x9E3779B97F4A7C15ull ^ (cell + 0x632BE59BD9B4E019ull)) {}
    uint64_t Next() {
        // A SplitMix64 step: the state moves on by a fixed odd amount, and the shifts and
        // multiplications then scramble a copy of it. Changing a constant or shift would move the
        // jittered objects of existing files.
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float Symmetric(float amplitude) {  // uniform in [-amplitude, amplitude]
        // The top 53 bits, as many as a double holds exactly, are scaled by 1/2^53 to give u in
        // [0, 1). With u = 0.25 and amplitude 2 the result is (0.5 - 1) * 2 = -1. A zero amplitude
        // still uses up a draw, so the other values of the cell do not shift.
        double u = static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0);
        return static_cast<float>((u * 2 - 1) * amplitude);
    }
};

// Reads three whole numbers for cells, and also for grid counts, steps and phases. The range is
// checked on the 64-bit value before narrowing to int. On failure `out` may be partly written, so
// callers must report the error and not use it.
bool ReadCellCoords(const Json& j, int out[3]) {
    if (!j.is_array() || j.size() != 3) return false;
    for (size_t i = 0; i < 3; ++i) {
        if (!j[i].is_number_integer()) return false;
        int64_t v = j[i].get<int64_t>();
        if (v < 0 || v > SceneReader::kMaxGridCells) return false;
        out[i] = static_cast<int>(v);
    }
    return true;
}

}  // namespace

std::string EscapePointer(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    // Works character by character so that a "~" it has just written is not escaped again: "a/b~c"
    // becomes "a~1b~0c". These are the JSON Pointer escapes.
    for (char ch : key) {
        if (ch == '~')
            out += "~0";
        else if (ch == '/')
            out += "~1";
        else
            out += ch;
    }
    return out;
}

// The object count is noted on creation, so the limit in BuildObject measures what was added since
// and not what the world already held.
SceneReader::SceneReader(World& world, std::string file, Mode mode, std::string prefabPath)
    : world_(world),
      file_(std::move(file)),
      mode_(mode),
      prefabPath_(std::move(prefabPath)),
      objectsAtStart_(world_.objectCount()) {}

// ---------------------------------------------------------------------------------------------------
// errors

void SceneReader::Error(const std::string& message) {
    // A codec that reports its own message for a failed asset gets the loader's reason added.
    if (!assetError_.empty()) {
        std::string reason = std::move(assetError_);
        // A moved-from string has no guaranteed content, so it is cleared explicitly; otherwise
        // FlushAssetError could report the same failure again.
        assetError_.clear();
        Fail(path, message + " (" + reason + ")");
        return;
    }
    Fail(path, message);
}

// Reports an asset failure that no codec put into its own words. It must run after each field read
// or resolved reference, or the message would attach itself to a later, unrelated error.
void SceneReader::FlushAssetError(const std::string& at) {
    if (assetError_.empty()) return;
    std::string message = std::move(assetError_);
    assetError_.clear();
    Fail(at, message);
}

void SceneReader::Fail(const std::string& at, const std::string& message) {
    // Counts repeats too, even though the line itself is stored once. Callers compare this counter
    // before and after a step, and a repeated message must still tell them that the step failed.
    ++reported_;
    std::string line = at.empty() ? file_ + ": " + message : file_ + ": " + at + ": " + message;
    // `seen_` filters duplicates while `errors_` keeps the order of first appearance, so the
    // report follows the reading of the file.
    if (seen_.insert(line).second) errors_.push_back(std::move(line));
}

// Joins the lines without a trailing newline. With 250 distinct errors it gives 200 lines followed
// by "... and 50 more errors".
std::string SceneReader::ErrorText() const {
    std::string out;
    size_t n = std::min(errors_.size(), kMaxReportedErrors);
    for (size_t i = 0; i < n; ++i) {
        if (i) out += '\n';
        out += errors_[i];
    }
    if (errors_.size() > n) out += "\n... and " + std::to_string(errors_.size() - n) + " more errors";
    return out;
}

// ---------------------------------------------------------------------------------------------------
// documents

bool SceneReader::ReadScene(const Json& document) {
    // Codecs, callbacks and the JSON library may throw. The exception becomes an ordinary error at
    // the last `path` set, so callers need to look at the return value alone.
    try {
        if (!document.is_object()) {
            Fail("", "expected a scene {\"objects\": [...]}");
            return false;
        }
        // An unknown key is reported but reading goes on, so one run can show the other mistakes
        // in the file as well.
        for (auto& [key, value] : document.items())
            if (key != "objects") Fail(Join("", key), "unknown key '" + key + "' (a scene has \"objects\")");
        auto it = document.find("objects");
        if (it == document.end() || !it->is_array()) {
            Fail("/objects", "expected an array of objects");
            return false;
        }
        // The returned pointers can be ignored: a refused object has already gone through Fail,
        // which makes the final test of `errors_` come out false. An object refused by the object
        // limit is reported the first time.
        for (size_t i = 0; i < it->size(); ++i) BuildObject((*it)[i], Join("/objects", i), nullptr, nullptr);
        // Runs after the loop so that an object may refer to another one written later in the
        // file.
        ResolveReferences();
    } catch (const std::exception& e) {
        Fail(path, e.what());
    }
    return errors_.empty();
}

// Returns the template root, or null with the reasons in ErrorText. Unlike ReadScene, it disposes
// of the root itself when errors were found.
GameObject* SceneReader::ReadPrefab(const Json& document) {
    GameObject* root = nullptr;
    try {
        if (!document.is_object()) {
            Fail("", "expected one root object {\"name\": ..., \"components\": [...], \"children\": [...]}");
        } else if (document.contains("prefab")) {
            Fail("/prefab", "the root of a prefab cannot itself be a prefab instance");
        } else {
            root = BuildObject(document, "", nullptr, nullptr);
            // An unnamed root takes the last part of its resource path: "prefabs/Bullet" gives
            // "Bullet". This has to happen before references are resolved, because paths such as
            // "@/Bullet/Tip" are matched against the root's name.
            if (root && !document.contains("name")) {
                size_t slash = prefabPath_.rfind('/');
                root->SetName(slash == std::string::npos ? prefabPath_ : prefabPath_.substr(slash + 1));
            }
            ResolveReferences();
        }
    } catch (const std::exception& e) {
        Fail(path, e.what());
    }
    // Checked after ResolveReferences, so a root with a dangling reference is destroyed too and
    // not handed out as a template.
    if (!errors_.empty()) {
        if (root) world_.DestroyImmediate(root);
        return nullptr;
    }
    return root;
}

// ---------------------------------------------------------------------------------------------------
// objects

GameObject* SceneReader::NewObject(std::string name, Transform* parent) {
    // The mode decides here whether an object is live or a template. Objects without a parent are
    // also listed in `roots_`, which is where FindObject begins its search.
    GameObject& g = mode_ == Mode::Prefab ? world_.CreateTemplate(std::move(name), parent)
                                          : world_.CreateGameObject(std::move(name), parent);
    if (!parent) roots_.push_back(&g);
    return &g;
}

// Returns false both for a missing name and for a bad one, and leaves `name` untouched in either
// case. The caller's default therefore stands, and a bad name is told apart by the error it
// reported.
bool SceneReader::ReadName(const Json& j, const std::string& at, const Cell* cell, std::string& name) {
    auto it = j.find("name");
    if (it == j.end()) return false;
    if (!it->is_string()) {
        Fail(Join(at, "name"), "expected a string");
        return false;
    }
    std::string raw = it->get<std::string>();
    // Tokens are replaced just for the object built directly as a grid cell. ReadChildren passes
    // no cell, so braces in the names of its children stay as written. For cell x = 2, y = 1 the
    // name "Brick_{x}_{y}" becomes "Brick_2_1".
    if (cell && raw.find('{') != std::string::npos) {
        std::string out;
        for (size_t i = 0; i < raw.size(); ++i) {
            auto take = [&](std::string_view token, int64_t value) {
                if (raw.compare(i, token.size(), token) != 0) return false;
                out += std::to_string(value);
                // Stops on the token's last character, since the loop's own ++i then steps past
                // it. Text in braces that matches no token is copied as it stands.
                i += token.size() - 1;
                return true;
            };
            if (take("{i}", cell->index) || take("{x}", cell->x) || take("{y}", cell->y) || take("{z}", cell->z))
                continue;
            out += raw[i];
        }
        raw = std::move(out);
    }
    // A slash would make the object unreachable, because FindObject and override keys split paths
    // at slashes.
    if (raw.find('/') != std::string::npos) {
        Fail(Join(at, "name"), "object names cannot contain '/' (it separates names in paths)");
        return false;
    }
    name = std::move(raw);
    return true;
}

// Applies the limits shared by both kinds of object, then picks the builder by whether a "prefab"
// key is present. Null means the object was refused. `cell` is set just for the object that stands
// for a grid cell.
GameObject* SceneReader::BuildObject(const Json& j, const std::string& at, Transform* parent, const Cell* cell) {
    if (!j.is_object()) {
        Fail(at, "expected an object {\"name\": ..., \"components\": [...]}");
        return nullptr;
    }
    // Hierarchies are walked recursively everywhere in the engine; a runaway nesting is refused here.
    if (depth_ >= kMaxDepth) {
        Fail(at, "objects are nested more than " + std::to_string(kMaxDepth) + " levels deep");
        return nullptr;
    }
    // Grids nest and multiply their cells, and prefab instances copy whole templates: the total is
    // checked as objects are made.
    if (world_.objectCount() >= objectsAtStart_ + kMaxObjects) {
        // Many more objects may still be asked for once the limit is reached. Each is refused, but
        // the message is given once.
        if (!objectCapReported_)
            Fail(at, "the file makes more than " + std::to_string(kMaxObjects) +
                         " objects (nested grids multiply their cell counts)");
        objectCapReported_ = true;
        return nullptr;
    }
    // Raised around the recursive call and lowered again after it, so it holds the number of
    // objects now being built inside one another and siblings do not add up.
    ++depth_;
    GameObject* g =
        j.contains("prefab") ? BuildPrefabInstance(j, at, parent, cell) : BuildPlainObject(j, at, parent, cell);
    --depth_;
    return g;
}

GameObject* SceneReader::BuildPlainObject(const Json& j, const std::string& at, Transform* parent, const Cell* cell) {
    static const std::initializer_list<const char*> kKeys = {"name",      "tag",        "layer",    "active",
                                                             "transform", "components", "children", "grid"};
    for (auto& [key, value] : j.items()) {
        if (Contains(kKeys, key)) continue;
        if (key == "overrides")
            Fail(Join(at, key), "overrides belong to prefab instances (an object with \"prefab\")");
        else
            Fail(Join(at, key), "unknown key '" + key + "' (expected " + KeyList(kKeys) + " or prefab)");
    }
    std::string name = "GameObject";
    ReadName(j, at, cell, name);
    GameObject& g = *NewObject(std::move(name), parent);
    ReadObjectProperties(j, at, g);
    if (auto it = j.find("transform"); it != j.end()) ReadTransform(*it, Join(at, "transform"), g.transform());
    // Has to follow ReadTransform, which sets the position outright. A template position of [0, 1,
    // 0] in a cell at [4, 0, 0] ends at [4, 1, 0].
    if (cell) g.transform().SetLocalPosition(g.transform().localPosition() + cell->position);
    if (auto it = j.find("components"); it != j.end()) ReadComponents(*it, Join(at, "components"), g);
    if (auto it = j.find("children"); it != j.end()) ReadChildren(*it, Join(at, "children"), g);
    // Comes after the listed children, so generated cells are created behind them under the same
    // parent.
    if (auto it = j.find("grid"); it != j.end()) BuildGrid(*it, Join(at, "grid"), g);
    return &g;
}

// Returns the root of the shared template, not a copy; callers instantiate it, copy it or point to
// it. The two loop checks must come before LoadUntyped, which would otherwise start reading the
// same file again from inside its own load.
GameObject* SceneReader::LoadPrefab(const std::string& prefabPath, const std::string& at) {
    std::string p = StripJson(prefabPath);
    if (p.empty()) {
        Fail(at, "expected a prefab path such as \"prefabs/Bullet\"");
        return nullptr;
    }
    // Catches a prefab that names itself directly. The IsLoading test after it catches longer
    // loops, such as A using B while B uses A.
    if (mode_ == Mode::Prefab && p == prefabPath_) {
        Fail(at, "prefab '" + p + "' cannot contain an instance of itself");
        return nullptr;
    }
    if (PrefabLibrary::Of(world_).IsLoading(p)) {
        Fail(at, "prefab '" + p + "' contains itself through the prefabs it uses");
        return nullptr;
    }
    std::string err;
    auto asset = world_.resources().LoadUntyped(typeid(Prefab), p, &err);
    // The asset arrives as an untyped pointer; the cast relies on the loader registered for Prefab
    // having created a Prefab. A loaded asset can still have a null root, which gets its own
    // message below.
    GameObject* root = asset ? static_cast<Prefab*>(asset.get())->root() : nullptr;
    if (!root) {
        Fail(at, "prefab '" + p + "' could not be loaded: " + (err.empty() ? "its template is gone" : err));
        return nullptr;
    }
    return root;
}

namespace {
// Maps each object of the source tree to its copy. A pointer to something outside the tree comes
// back unchanged, so links to other objects survive the copy.
class CopyRemap final : public RemapTable {
public:
    std::unordered_map<Object*, Object*> map;
    Object* Map(Object* original) const override {
        auto it = map.find(original);
        return it == map.end() ? original : it->second;
    }
};

// First pass of the copy: creates the whole tree and records which component belongs to which, but
// copies no registered fields. A field may point to an object further on in the tree, so the map
// has to be complete before references can be redirected.
GameObject& CopyTree(World& world, const GameObject& src, Transform& parent, CopyRemap& remap,
                     std::vector<std::pair<const Component*, Component*>>& pairs) {
    GameObject& g = world.CreateTemplate(src.name(), &parent);
    g.SetTag(src.tag());
    g.SetLayer(src.layer());
    g.SetActive(src.activeSelf());
    const Transform& st = src.transform();
    g.transform().SetLocalPosition(st.localPosition());
    g.transform().SetLocalRotation(st.localRotation());
    g.transform().SetLocalScale(st.localScale());
    remap.map[const_cast<GameObject*>(&src)] = &g;
    remap.map[&src.transform()] = &g.transform();
    for (auto& sc : src.components()) {
        // The copy already has its Transform from CreateTemplate, with its values set above;
        // adding another would give the object two.
        if (sc.get() == &src.transform()) continue;
        const TypeInfo* info = sc->typeInfo();
        if (!info || !info->create) continue;  // unregistered: Instantiate skips these too
        Component& c = g.AddComponent(*info);
        if (sc->isBehaviour())
            static_cast<Behaviour&>(c).SetEnabled(static_cast<const Behaviour*>(sc.get())->enabled());
        remap.map[sc.get()] = &c;
        pairs.emplace_back(sc.get(), &c);
    }
    for (Transform* child : st.children()) CopyTree(world, child->gameObject(), g.transform(), remap, pairs);
    return g;
}
}  // namespace

// A prefab used inside another prefab is copied as template objects, as if it were written out in
// place: it stays asleep and out of every scene like the rest of the outer template.
GameObject& SceneReader::CopyTemplate(const GameObject& source, Transform& parent) {
    // Second pass, run when the map is complete. The pairs keep the fields of each source
    // component matched with the copy created from the same type.
    CopyRemap remap;
    std::vector<std::pair<const Component*, Component*>> pairs;
    GameObject& root = CopyTree(world_, source, parent, remap, pairs);
    for (auto& pair : pairs) {
        const Component* src = pair.first;
        Component* dst = pair.second;
        src->typeInfo()->ForEachField([&](const FieldInfo& f) {
            void* d = f.access(dst);
            // Directly after the copy, references still point into the source template. The remap
            // then moves those with a counterpart in the new tree, so the order of these two steps
            // matters.
            f.copy(d, f.access(const_cast<Component*>(src)));
            if (f.remap) f.remap(d, remap);
        });
    }
    return root;
}

// Creates the instance complete with its template's values, then lays the file's entries over it.
// Keys that are left out keep what came from the template.
GameObject* SceneReader::BuildPrefabInstance(const Json& j, const std::string& at, Transform* parent,
                                             const Cell* cell) {
    static const std::initializer_list<const char*> kKeys = {
        "prefab", "name", "tag", "layer", "active", "transform", "components", "children", "overrides"};
    for (auto& [key, value] : j.items()) {
        if (Contains(kKeys, key)) continue;
        if (key == "grid")
            Fail(Join(at, key), "a prefab instance cannot carry a grid; use the prefab as a grid's cell");
        else
            Fail(Join(at, key), "unknown key '" + key + "' (a prefab instance has " + KeyList(kKeys) + ")");
    }
    // Indexing a const Json needs the key to exist. BuildObject comes here just when it found
    // "prefab".
    const Json& ref = j["prefab"];
    if (!ref.is_string()) {
        Fail(Join(at, "prefab"), "expected a prefab path such as \"prefabs/Bullet\"");
        return nullptr;
    }
    // In prefab mode the copy below dereferences `parent`, so an instance without one must be
    // refused before that point.
    if (mode_ == Mode::Prefab && !parent) {
        Fail(Join(at, "prefab"), "the root of a prefab cannot itself be a prefab instance");
        return nullptr;
    }
    GameObject* source = LoadPrefab(ref.get<std::string>(), Join(at, "prefab"));
    if (!source) return nullptr;
    // Taken before anything of this instance is read. References queued from here on may belong to
    // it, and ApplyOverride searches that range when it replaces a field.
    size_t deferredStart = deferred_.size();
    GameObject& g = mode_ == Mode::Prefab ? CopyTemplate(*source, *parent) : world_.Instantiate(*source, parent);
    if (!parent) roots_.push_back(&g);
    std::string name;
    if (ReadName(j, at, cell, name)) g.SetName(std::move(name));
    ReadObjectProperties(j, at, g);
    if (auto it = j.find("transform"); it != j.end()) ReadTransform(*it, Join(at, "transform"), g.transform());
    if (cell) g.transform().SetLocalPosition(g.transform().localPosition() + cell->position);
    if (auto it = j.find("components"); it != j.end()) ReadComponents(*it, Join(at, "components"), g);
    if (auto it = j.find("children"); it != j.end()) ReadChildren(*it, Join(at, "children"), g);
    // Comes last so that overrides can also reach the components and children which this instance
    // adds itself.
    if (auto it = j.find("overrides"); it != j.end()) ApplyOverrides(*it, Join(at, "overrides"), g, deferredStart);
    return &g;
}

// Takes the keys in a fixed order, whatever their order in the file. The name is missing here
// because ReadName handles it along with its grid tokens.
void SceneReader::ReadObjectProperties(const Json& j, const std::string& at, GameObject& g) {
    for (const char* key : {"tag", "layer", "active"})
        if (auto it = j.find(key); it != j.end()) SetProperty(g, key, *it, Join(at, key));
}

// Shared by the plain keys of an object and by override keys without a "#". False means that the
// value was refused with an error and the object was left as it was.
bool SceneReader::SetProperty(GameObject& g, std::string_view key, const Json& v, const std::string& at) {
    if (key == "name") {
        std::string name;
        if (!v.is_string()) {
            Fail(at, "expected a string");
            return false;
        }
        name = v.get<std::string>();
        if (name.find('/') != std::string::npos) {
            Fail(at, "object names cannot contain '/' (it separates names in paths)");
            return false;
        }
        g.SetName(std::move(name));
        return true;
    }
    if (key == "tag") {
        if (!v.is_string()) {
            Fail(at, "expected a tag string");
            return false;
        }
        g.SetTag(v.get<std::string>());
        return true;
    }
    if (key == "layer") {
        // Stays at -1 for a number outside 0..31 or a value of the wrong kind. A negative result
        // from the name lookup ends in the same error. A number such as 8.0 is not stored as an
        // integer and is refused.
        int layer = -1;
        if (v.is_number_integer()) {
            int64_t n = v.get<int64_t>();
            if (n >= 0 && n <= 31) layer = static_cast<int>(n);
        } else if (v.is_string()) {
            layer = world_.LayerFromName(v.get<std::string>());
        }
        if (layer < 0) {
            Fail(at, "expected a layer number 0..31 or a layer name, got " + detail::JsonExcerpt(v));
            return false;
        }
        g.SetLayer(layer);
        return true;
    }
    if (key == "active") {
        if (!v.is_boolean()) {
            Fail(at, "expected true or false");
            return false;
        }
        g.SetActive(v.get<bool>());
        return true;
    }
    if (key == "position" || key == "rotation" || key == "scale") return SetTransformValue(g.transform(), key, v, at);
    Fail(at, "unknown object property '" + std::string(key) +
                 "' (expected name, tag, layer, active, position, rotation or scale)");
    return false;
}

bool SceneReader::SetTransformValue(Transform& t, std::string_view key, const Json& v, const std::string& at) {
    // The vector and rotation codecs report through this reader at `path`, so it points to the
    // value during the read and is put back afterwards. The transform is set just when the read
    // succeeded.
    std::string saved = std::move(path);
    path = at;
    bool ok = false;
    if (key == "position") {
        Vector3 p;
        if ((ok = FieldTraits<Vector3>::Read(p, v, *this))) t.SetLocalPosition(p);
    } else if (key == "rotation") {
        Quaternion q;
        if ((ok = FieldTraits<Quaternion>::Read(q, v, *this))) t.SetLocalRotation(q);
    } else if (key == "scale") {
        Vector3 s;
        if (v.is_number()) {
            // One number scales evenly: 2 becomes [2, 2, 2].
            float u = v.get<float>();
            s = {u, u, u};
            ok = true;
        } else {
            // Fills three floats starting at s.x, which relies on x, y and z lying next to each
            // other in Vector3.
            ok = detail::ReadFloatArray(v, *this, &s.x, 3, "a scale [x, y, z] or one number");
        }
        if (ok) t.SetLocalScale(s);
    } else {
        Fail(at, "unknown transform key '" + std::string(key) + "' (expected position, rotation, scale)");
    }
    path = std::move(saved);
    return ok;
}

// Keys that are absent leave their part alone, so an instance that gives just "position" keeps its
// template's rotation and scale. Unknown keys are reported by SetTransformValue.
void SceneReader::ReadTransform(const Json& j, const std::string& at, Transform& t) {
    if (!j.is_object()) {
        Fail(at, "expected {\"position\": [x, y, z], \"rotation\": [x, y, z], \"scale\": [x, y, z]}");
        return;
    }
    for (auto& [key, value] : j.items()) SetTransformValue(t, key, value, Join(at, key));
}

void SceneReader::ReadChildren(const Json& j, const std::string& at, GameObject& g) {
    if (!j.is_array()) {
        Fail(at, "expected an array of objects");
        return;
    }
    for (size_t i = 0; i < j.size(); ++i) BuildObject(j[i], Join(at, i), &g.transform(), nullptr);
}

// ---------------------------------------------------------------------------------------------------
// components and fields

void SceneReader::ReadComponents(const Json& j, const std::string& at, GameObject& g) {
    if (!j.is_array()) {
        Fail(at, "expected an array of components [{\"type\": ...}, ...]");
        return;
    }
    for (size_t i = 0; i < j.size(); ++i) ReadComponent(j[i], Join(at, i), g);
}

// Checks the type completely before adding anything, so a refused entry leaves no component
// behind. After that a bad field is reported and skipped, and the remaining fields are still read.
void SceneReader::ReadComponent(const Json& j, const std::string& at, GameObject& g) {
    if (!j.is_object()) {
        Fail(at, "expected a component {\"type\": \"Name\", <field>: <value>, ...}");
        return;
    }
    auto typeIt = j.find("type");
    if (typeIt == j.end() || !typeIt->is_string()) {
        Fail(Join(at, "type"), "expected the component's registered type name");
        return;
    }
    std::string typeName = typeIt->get<std::string>();
    const TypeInfo* info = TypeRegistry::instance().Find(typeName);
    if (!info) {
        Fail(Join(at, "type"), "unknown component type '" + typeName + "'");
        return;
    }
    if (info->type == std::type_index(typeid(Transform))) {
        Fail(Join(at, "type"), "every object has its Transform; set it with the object's \"transform\" key");
        return;
    }
    // Records live in the same registry as components, so a known name alone does not prove that
    // it can be added to an object.
    if (info->isRecord) {
        Fail(Join(at, "type"), "'" + typeName + "' is a data record, not a component");
        return;
    }
    if (!info->create) {
        Fail(Join(at, "type"), "component type '" + typeName + "' cannot be created (it is abstract)");
        return;
    }
    Component& c = g.AddComponent(*info);
    for (auto& [key, value] : j.items()) {
        if (key == "type") continue;
        const FieldInfo* f = info->FindField(key);
        // A registered field called "enabled" wins; the behaviour switch is used when the type has
        // no such field. ApplyOverride keeps the same order.
        if (!f && key == "enabled") {
            ReadEnabled(c, value, Join(at, key));
            continue;
        }
        if (!f && info->FindProperty(key)) {
            Fail(Join(at, key), ReadOnlyMessage(*info, key));
            continue;
        }
        if (!f) {
            Fail(Join(at, key), "unknown field '" + key + "' of " + info->name + " (" + FieldList(*info) + ")");
            continue;
        }
        ReadField(c, *f, value, Join(at, key));
    }
}

// Every field value, from a component entry or an override, is read here. The current component
// and field are noted first because DeferReference stores them with each reference, which lets a
// later override find and cancel it.
void SceneReader::ReadField(Component& c, const FieldInfo& f, const Json& value, const std::string& at) {
    std::string saved = std::move(path);
    path = at;
    readingComponent_ = &c;
    readingField_ = &f;
    size_t before = reported_;
    bool ok = f.read(f.access(&c), value, *this);
    // Flushed before the test below, so a failed asset counts as the explanation and the generic
    // "invalid value" is not added to it.
    FlushAssetError(at);
    if (!ok && reported_ == before) Fail(at, "invalid value " + detail::JsonExcerpt(value));
    readingComponent_ = nullptr;
    readingField_ = nullptr;
    path = std::move(saved);
}

bool SceneReader::ReadEnabled(Component& c, const Json& value, const std::string& at) {
    if (!c.isBehaviour()) {
        Fail(at, std::string(c.typeName()) + " is not a behaviour and cannot be disabled");
        return false;
    }
    if (!value.is_boolean()) {
        Fail(at, "expected true or false");
        return false;
    }
    static_cast<Behaviour&>(c).SetEnabled(value.get<bool>());
    return true;
}

// ---------------------------------------------------------------------------------------------------
// overrides

void SceneReader::ApplyOverrides(const Json& j, const std::string& at, GameObject& root, size_t deferredStart) {
    if (!j.is_object()) {
        Fail(at, "expected {\"Child/Path#Type.field\": value, ...}");
        return;
    }
    for (auto& [key, value] : j.items()) ApplyOverride(key, value, Join(at, key), root, deferredStart);
}

// Splits the key, finds the object and then sets a property or a field.
// "Barrel/Tip#ParticleSystem.startSize" gives the path "Barrel/Tip", the type "ParticleSystem" and
// the member "startSize". An empty path means the root itself.
void SceneReader::ApplyOverride(const std::string& key, const Json& value, const std::string& at, GameObject& root,
                                size_t deferredStart) {
    std::string objectPath, typeName, member;
    size_t hash = key.find('#');
    if (hash != std::string::npos) {
        objectPath = key.substr(0, hash);
        size_t dot = key.find('.', hash);
        // Refuses three shapes: no dot after the "#", an empty type as in "#.x", and an empty
        // member as in "#Turret.".
        if (dot == std::string::npos || dot == hash + 1 || dot + 1 == key.size()) {
            Fail(at, "expected an override key \"Child/Path#Type.field\"");
            return;
        }
        typeName = key.substr(hash + 1, dot - hash - 1);
        member = key.substr(dot + 1);
    } else {
        // Splits at the last dot because object names may contain dots themselves: "Gun.L.active"
        // is the property "active" of the object "Gun.L". A key of ".active" gives an empty path,
        // which is the root.
        size_t dot = key.rfind('.');
        if (dot == std::string::npos || dot + 1 == key.size()) {
            Fail(at, "expected an override key \"Child/Path#Type.field\" or \"Child/Path.active\"");
            return;
        }
        objectPath = key.substr(0, dot);
        member = key.substr(dot + 1);
    }
    while (!objectPath.empty() && objectPath.front() == '/') objectPath.erase(0, 1);
    GameObject* target = &root;
    if (!objectPath.empty()) {
        Transform* t = root.transform().Find(objectPath);
        if (!t) {
            Fail(at, "no object '" + objectPath + "' under '" + root.name() + "'");
            return;
        }
        target = &t->gameObject();
    }
    // Holds just for keys without "#", since the other form was refused above if its type was
    // empty.
    if (typeName.empty()) {
        SetProperty(*target, member, value, at);
        return;
    }
    const TypeInfo* info = TypeRegistry::instance().Find(typeName);
    if (!info) {
        Fail(at, "unknown component type '" + typeName + "'");
        return;
    }
    Component* c = FindComponent(*target, info);
    if (!c) {
        Fail(at, "'" + (objectPath.empty() ? root.name() : objectPath) + "' has no " + typeName + " component");
        return;
    }
    // Looks in the component's actual type, not the one named in the key. A key that names a base
    // type can therefore still set a field of the derived component that was found.
    const FieldInfo* f = c->typeInfo()->FindField(member);
    if (!f && member == "enabled") {
        ReadEnabled(*c, value, at);
        return;
    }
    if (!f && c->typeInfo()->FindProperty(member)) {
        Fail(at, ReadOnlyMessage(*c->typeInfo(), member));
        return;
    }
    if (!f) {
        Fail(at, "unknown field '" + member + "' of " + c->typeInfo()->name + " (" + FieldList(*c->typeInfo()) + ")");
        return;
    }
    // The new value replaces the old one, and with it any reference the old one still had queued
    // (a re-read list field would leave those pointing into freed storage).
    for (size_t i = deferredStart; i < deferred_.size(); ++i)
        if (deferred_[i].component == c && deferred_[i].field == f) deferred_[i].assign = nullptr;
    // Cancelled entries stay in the list with an empty callback, and ResolveReferences passes over
    // them. References queued by this read are added behind them and remain active.
    ReadField(*c, *f, value, at);
}

// ---------------------------------------------------------------------------------------------------
// grids

struct SceneReader::GridSpec {
    // Selects cells either from a list or by a repeating step, and gives the matching ones the
    // same overrides.
    struct Variation {
        std::unordered_set<int64_t> cells;  // linear cell indices, when not `every`
        bool every = false;
        int step[3] = {1, 1, 1};
        int phase[3] = {0, 0, 0};
        const Json* overrides = nullptr;
        std::string at;  // JSON path of the overrides
        bool Matches(const int c[3], int64_t linear) const {
            // With step [2, 1, 1] and phase [1, 0, 0] this matches x = 1, 3, 5 and so on. Cells
            // before the phase need their own test: at phase 3, x = 1 gives -2 % 2 == 0 and would
            // match. Steps must be at least 1, which ReadGridSpec checks, or the remainder would
            // divide by zero.
            if (!every) return cells.count(linear) > 0;
            for (int a = 0; a < 3; ++a)
                if (c[a] < phase[a] || (c[a] - phase[a]) % step[a] != 0) return false;
            return true;
        }
    };

    int count[3] = {0, 0, 0};
    Vector3 spacing = Vector3::one();
    Vector3 origin;
    bool centered = false;
    // Points into the parsed document, as do the overrides and perCell values, so the document has
    // to outlive the spec.
    const Json* cell = nullptr;
    std::unordered_set<int64_t> skipped;
    std::vector<Variation> variations;
    std::vector<std::pair<std::string, const Json*>> perCell;  // override key, one value per generated cell
    bool jitter = false;
    Vector3 jitterPosition, jitterRotation;
    float jitterScale = 0;
    uint64_t seed = 0;

    // Numbers the cells with x fastest. For counts [4, 3, 2] the cell [1, 2, 1] is 1 + 4 * (2 + 3
    // * 1) = 21. The number is unique just for cells inside the grid, so test with Inside first.
    int64_t Linear(const int c[3]) const {
        return c[0] + static_cast<int64_t>(count[0]) * (c[1] + static_cast<int64_t>(count[1]) * c[2]);
    }
    // Tests the upper bounds alone; ReadCellCoords has already refused negative values.
    bool Inside(const int c[3]) const { return c[0] < count[0] && c[1] < count[1] && c[2] < count[2]; }
    int64_t total() const { return static_cast<int64_t>(count[0]) * count[1] * count[2]; }
};

// Collects cells by their linear number. A bad entry is reported and the others are still taken. A
// cell listed twice is held once, which keeps the count of generated cells correct.
void SceneReader::ReadGridCells(const Json& j, const std::string& at, const GridSpec& gridSpec,
                                std::unordered_set<int64_t>& out) {
    if (!j.is_array()) {
        Fail(at, "expected a list of cells [[x, y, z], ...]");
        return;
    }
    for (size_t i = 0; i < j.size(); ++i) {
        int c[3];
        if (!ReadCellCoords(j[i], c) || !gridSpec.Inside(c))
            Fail(Join(at, i), "expected a cell [x, y, z] inside the grid");
        else
            out.insert(gridSpec.Linear(c));
    }
}

// Checks the whole description before any cell is built. The counts come first because the cell
// lists are tested against them. Some errors end the reading at once, others let it continue, but
// either way the result is false.
bool SceneReader::ReadGridSpec(const Json& j, const std::string& at, GridSpec& gridSpec) {
    if (!j.is_object()) {
        Fail(at, "expected a grid {\"count\": [nx, ny, nz], \"spacing\": [x, y, z], \"cell\": {...}}");
        return false;
    }
    static const std::initializer_list<const char*> kKeys = {"count", "spacing",    "origin",  "centered", "cell",
                                                             "skip",  "variations", "perCell", "jitter"};
    size_t before = reported_;
    for (auto& [key, value] : j.items())
        if (!Contains(kKeys, key)) Fail(Join(at, key), "unknown key '" + key + "' (a grid has " + KeyList(kKeys) + ")");

    auto countIt = j.find("count");
    if (countIt == j.end() || !ReadCellCoords(*countIt, gridSpec.count)) {
        Fail(Join(at, "count"), "expected [nx, ny, nz] of whole numbers >= 0");
        return false;
    }
    // Each count may be within its limit while the product is far beyond it, so the total is
    // checked in 64 bits as well.
    if (gridSpec.total() > kMaxGridCells) {
        Fail(Join(at, "count"), "a grid may have at most " + std::to_string(kMaxGridCells) + " cells, this one has " +
                                    std::to_string(gridSpec.total()));
        return false;
    }
    auto readVector = [&](const Json& value, const std::string& vat, Vector3& out) {
        std::string saved = std::move(path);
        path = vat;
        FieldTraits<Vector3>::Read(out, value, *this);
        path = std::move(saved);
    };
    if (auto it = j.find("spacing"); it != j.end()) readVector(*it, Join(at, "spacing"), gridSpec.spacing);
    if (auto it = j.find("origin"); it != j.end()) readVector(*it, Join(at, "origin"), gridSpec.origin);
    if (auto it = j.find("centered"); it != j.end()) {
        if (it->is_boolean())
            gridSpec.centered = it->get<bool>();
        else
            Fail(Join(at, "centered"), "expected true or false");
    }
    auto cellIt = j.find("cell");
    if (cellIt == j.end() || !cellIt->is_object()) {
        Fail(Join(at, "cell"), "a grid needs a \"cell\" object (an object or a prefab instance)");
        return false;
    }
    gridSpec.cell = &*cellIt;
    if (auto it = j.find("skip"); it != j.end()) ReadGridCells(*it, Join(at, "skip"), gridSpec, gridSpec.skipped);

    if (auto it = j.find("variations"); it != j.end()) {
        if (!it->is_array()) Fail(Join(at, "variations"), "expected a list of variations");
        for (size_t i = 0; it->is_array() && i < it->size(); ++i) {
            const Json& v = (*it)[i];
            std::string vat = Join(Join(at, "variations"), i);
            if (!v.is_object()) {
                Fail(vat, "expected {\"cells\": [[x, y, z], ...] or \"every\": [ex, ey, ez], \"overrides\": {...}}");
                continue;
            }
            GridSpec::Variation var;
            var.at = Join(vat, "overrides");
            for (auto& [key, value] : v.items())
                if (key != "cells" && key != "every" && key != "phase" && key != "overrides")
                    Fail(Join(vat, key),
                         "unknown key '" + key + "' (a variation has cells or every, phase, overrides)");
            // A list of cells takes precedence when both forms are given. The phase is read just
            // together with "every".
            if (auto c = v.find("cells"); c != v.end()) {
                ReadGridCells(*c, Join(vat, "cells"), gridSpec, var.cells);
            } else if (auto e = v.find("every"); e != v.end()) {
                var.every = true;
                if (!ReadCellCoords(*e, var.step) || !var.step[0] || !var.step[1] || !var.step[2])
                    Fail(Join(vat, "every"), "expected [ex, ey, ez] of whole numbers >= 1");
                if (auto p = v.find("phase"); p != v.end() && !ReadCellCoords(*p, var.phase))
                    Fail(Join(vat, "phase"), "expected [px, py, pz] of whole numbers >= 0");
            } else {
                Fail(vat, "a variation needs \"cells\" or \"every\"");
            }
            auto o = v.find("overrides");
            if (o == v.end() || !o->is_object())
                Fail(Join(vat, "overrides"), "expected {\"#Type.field\": value, ...}");
            else
                var.overrides = &*o;
            gridSpec.variations.push_back(std::move(var));
        }
    }

    // Exact because `skipped` holds distinct cells inside the grid. Counts [3, 2, 1] with two
    // cells skipped leave 4, so each perCell list must have 4 values.
    int64_t generated = gridSpec.total() - static_cast<int64_t>(gridSpec.skipped.size());
    if (auto it = j.find("perCell"); it != j.end()) {
        if (!it->is_object()) {
            Fail(Join(at, "perCell"), "expected {\"#Type.field\": [one value per cell], ...}");
        } else {
            for (auto& [key, value] : it->items()) {
                // BuildGrid indexes these lists without a further check, so a list of the wrong
                // length must not get through.
                if (!value.is_array() || static_cast<int64_t>(value.size()) != generated)
                    Fail(Join(Join(at, "perCell"), key),
                         "expected a list of " + std::to_string(generated) + " values (one per generated cell)");
                else
                    gridSpec.perCell.emplace_back(key, &value);
            }
        }
    }

    if (auto it = j.find("jitter"); it != j.end()) {
        std::string jat = Join(at, "jitter");
        if (!it->is_object()) {
            Fail(jat, "expected {\"position\": [x, y, z], \"rotation\": [x, y, z], \"scale\": s, \"seed\": n}");
            return false;
        }
        gridSpec.jitter = true;
        for (auto& [key, value] : it->items()) {
            std::string kat = Join(jat, key);
            if (key == "position") {
                readVector(value, kat, gridSpec.jitterPosition);
            } else if (key == "rotation") {
                readVector(value, kat, gridSpec.jitterRotation);
            } else if (key == "scale") {
                // Staying below 1 keeps the scale factor positive: 0.2 gives factors from 0.8 to
                // 1.2, and an object can neither vanish nor flip.
                if (value.is_number() && value.get<double>() >= 0 && value.get<double>() < 1)
                    gridSpec.jitterScale = value.get<float>();
                else
                    Fail(kat, "expected a number in [0, 1) (the scale varies by up to this fraction)");
            } else if (key == "seed") {
                if (value.is_number_integer())
                    gridSpec.seed = static_cast<uint64_t>(value.get<int64_t>());
                else
                    Fail(kat, "expected a whole number");
            } else {
                Fail(kat, "unknown key '" + key + "' (jitter has position, rotation, scale, seed)");
            }
        }
    }
    return reported_ == before;
}

// Adds one child to the container for each cell that is not skipped. The steps for a cell build on
// one another: template, variations, perCell values, then jitter.
void SceneReader::BuildGrid(const Json& j, const std::string& at, GameObject& container) {
    GridSpec gridSpec;
    if (!ReadGridSpec(j, at, gridSpec)) return;
    Vector3 start = gridSpec.origin;
    // Moves the start back by half the extent between the first and last cell. Three cells 2 apart
    // span 4, so they lie at -2, 0 and 2 around the origin.
    if (gridSpec.centered)
        start = start - Vector3((gridSpec.count[0] - 1) * gridSpec.spacing.x, (gridSpec.count[1] - 1) * gridSpec.spacing.y,
                                (gridSpec.count[2] - 1) * gridSpec.spacing.z) *
                            0.5f;
    std::string cellAt = Join(at, "cell");
    std::string perCellAt = Join(at, "perCell");
    Cell cell;
    for (int z = 0; z < gridSpec.count[2]; ++z)
        for (int y = 0; y < gridSpec.count[1]; ++y)
            for (int x = 0; x < gridSpec.count[0]; ++x) {
                const int xyz[3] = {x, y, z};
                int64_t linear = gridSpec.Linear(xyz);
                // Skipped before `cell.index` is raised, so {i} and the perCell lists run without
                // gaps over the generated cells.
                if (gridSpec.skipped.count(linear)) continue;
                cell.x = x;
                cell.y = y;
                cell.z = z;
                cell.position = start + Vector3(x * gridSpec.spacing.x, y * gridSpec.spacing.y, z * gridSpec.spacing.z);
                size_t before = reported_;
                // Taken anew for each cell, so its overrides need not search the references queued
                // by earlier cells.
                size_t deferredStart = deferred_.size();
                GameObject* g = BuildObject(*gridSpec.cell, cellAt, &container.transform(), &cell);
                // A bad cell template would repeat its errors in every cell: one is enough.
                if (!g || reported_ != before) return;
                // Variations apply in list order, so a later one wins where two set the same
                // value. The perCell values follow and win over both.
                for (const GridSpec::Variation& v : gridSpec.variations)
                    if (v.overrides && v.Matches(xyz, linear)) ApplyOverrides(*v.overrides, v.at, *g, deferredStart);
                size_t index = static_cast<size_t>(cell.index);
                for (auto& [key, values] : gridSpec.perCell)
                    ApplyOverride(key, (*values)[index], Join(Join(perCellAt, key), index), *g, deferredStart);
                if (gridSpec.jitter) {
                    // Seeded with the linear cell number and not the running index, so skipping
                    // one cell leaves the jitter of the others unchanged.
                    CellRandom rng(gridSpec.seed, static_cast<uint64_t>(linear));
                    Transform& t = g->transform();
                    Vector3 dp(rng.Symmetric(gridSpec.jitterPosition.x), rng.Symmetric(gridSpec.jitterPosition.y),
                               rng.Symmetric(gridSpec.jitterPosition.z));
                    Vector3 dr(rng.Symmetric(gridSpec.jitterRotation.x), rng.Symmetric(gridSpec.jitterRotation.y),
                               rng.Symmetric(gridSpec.jitterRotation.z));
                    float ds = 1 + rng.Symmetric(gridSpec.jitterScale);
                    // Position jitter is added and scale jitter multiplied, so both vary what the
                    // template and overrides have set instead of replacing it.
                    t.SetLocalPosition(t.localPosition() + dp);
                    // Without rotation jitter the stored rotation stays exactly as it was, free of
                    // rounding from a needless multiplication.
                    if (dr.x != 0 || dr.y != 0 || dr.z != 0)
                        t.SetLocalRotation(t.localRotation() * Quaternion::Euler(dr));
                    if (ds != 1) t.SetLocalScale(t.localScale() * ds);
                }
                ++cell.index;
            }
}

// ---------------------------------------------------------------------------------------------------
// references

void SceneReader::DeferReference(const std::string& ref, std::function<bool(Object*)> assign) {
    deferred_.push_back({ref, path, std::move(assign), readingComponent_, readingField_});
}

std::shared_ptr<void> SceneReader::LoadAsset(std::type_index type, const std::string& assetPath) {
    std::string err;
    auto asset = world_.resources().LoadUntyped(type, assetPath, &err);
    // Reported when the field's read ends, unless the codec reports it in its own words first.
    if (!asset) assetError_ = "cannot load asset '" + assetPath + "': " + err;
    return asset;
}

// Splits "/Tank/Barrel/Tip" into the root "Tank" and the rest "Barrel/Tip". Several roots may
// share a name, so the search goes on to the next one when the rest is not found below the first.
// Just the roots made by this reader are searched.
GameObject* SceneReader::FindObject(std::string_view objectPath) const {
    while (!objectPath.empty() && objectPath.front() == '/') objectPath.remove_prefix(1);
    if (objectPath.empty()) return nullptr;
    size_t cut = objectPath.find('/');
    std::string_view rootName = objectPath.substr(0, cut);
    std::string_view rest = cut == std::string_view::npos ? std::string_view{} : objectPath.substr(cut + 1);
    for (GameObject* r : roots_) {
        if (r->name() != rootName) continue;
        if (rest.empty()) return r;
        if (Transform* t = r->transform().Find(rest)) return &t->gameObject();
    }
    return nullptr;
}

// Goes through the queue in file order. Entries whose callback was emptied by an override are
// passed over, and the queue is cleared at the end.
void SceneReader::ResolveReferences() {
    // Resolving may load prefabs, whose own readers are separate; this list does not grow meanwhile.
    for (size_t i = 0; i < deferred_.size(); ++i)
        if (deferred_[i].assign) {
            Resolve(deferred_[i]);
            FlushAssetError(deferred_[i].path);
        }
    deferred_.clear();
}

void SceneReader::Resolve(Deferred& d) {
    // Set before any callback runs, so errors from a codec, and an exception caught in ReadScene
    // or ReadPrefab, name the place where the reference was written.
    path = d.path;
    size_t before = reported_;
    const std::string& r = d.ref;
    // A codec that reported its own error has settled the reference: no further candidates.
    auto fits = [&](GameObject& g) {
        // Offers the object itself first and then its components in order, and stops at the first
        // one accepted. A field that takes a GameObject therefore gets the object, and one that
        // takes a component gets the first that fits.
        if (d.assign(&g) || reported_ != before) return true;
        for (auto& c : g.components())
            if (d.assign(c.get()) || reported_ != before) return true;
        return false;
    };
    // An empty reference means none, so the callback is not run and nothing is reported.
    if (r.empty()) return;
    if (StartsWith(r, "prefab:")) {
        std::string p = StripJson(r.substr(7));
        GameObject* root = nullptr;
        // A prefab that refers to its own path gets the root now being built. LoadPrefab would
        // refuse it as a loop, since containing itself is an error while pointing to itself is
        // not.
        if (mode_ == Mode::Prefab && p == prefabPath_)
            root = roots_.empty() ? nullptr : roots_.front();
        else
            root = LoadPrefab(p, d.path);
        if (!root) return;
        if (!fits(*root) && reported_ == before)
            Fail(d.path,
                 "prefab '" + p + "' has nothing that fits this field (neither its root nor a component on it)");
        return;
    }
    if (StartsWith(r, "@/")) {
        // Drops the "@" and keeps the slash: "@/Root/Child#Type" splits into "/Root/Child" and
        // "Type". Without a "#" the whole body is the object path.
        std::string_view body = std::string_view(r).substr(1);
        size_t hash = body.find('#');
        std::string objectPath(body.substr(0, hash));
        GameObject* g = FindObject(objectPath);
        if (!g) {
            Fail(d.path, "dangling reference '" + r + "': no object " + objectPath + " in this file");
            return;
        }
        if (hash == std::string_view::npos) {
            if (!fits(*g) && reported_ == before)
                Fail(d.path, "'" + r + "' has nothing that fits this field (neither the object nor a component on it)");
            return;
        }
        std::string typeName(body.substr(hash + 1));
        const TypeInfo* info = TypeRegistry::instance().Find(typeName);
        if (!info) {
            Fail(d.path, "unknown component type '" + typeName + "' in reference '" + r + "'");
            return;
        }
        // Naming a type narrows the choice to one component, the first that matches it. If the
        // field does not accept that one, no other is tried.
        Component* c = FindComponent(*g, info);
        if (!c) {
            Fail(d.path, "dangling reference '" + r + "': " + objectPath + " has no " + typeName + " component");
            return;
        }
        // The generic message is added just when the callback refused without reporting a reason
        // of its own.
        if (!d.assign(c) && reported_ == before)
            Fail(d.path, "'" + r + "' (type " + typeName + ") does not fit this field");
        return;
    }
    Fail(d.path, "expected a reference \"@/Path\", \"@/Path#Type\" or \"prefab:path\", got '" + r + "'");
}

}  // namespace engine::io
