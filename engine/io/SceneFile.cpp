/*
 * Turns a path into a parsed JSON document and passes it to the reader that builds from it.
 * Scenes, prefabs and record data files share the same steps: read the text, check its nesting
 * depth, then parse it. A step that fails fills `error`, and the caller stops there. Prefabs
 * arrive with a full path instead of going through the search, and end by adding the built
 * template to the world's PrefabLibrary.
 */
#include "engine/io/SceneFile.h"

#include <filesystem>
#include <fstream>

#include "engine/core/World.h"
#include "engine/io/Prefab.h"
#include "engine/io/PrefabLibrary.h"
#include "engine/io/RecordFile.h"
#include "engine/io/SceneReader.h"

namespace engine::io {

namespace {

constexpr std::uintmax_t kMaxFileBytes = 64u << 20;  // far above any real scene; stops a runaway read

bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool IsFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The size is asked for before anything is allocated, so an oversized file is refused without
// being read. An empty file passes with empty text, and Parse then reports it.
bool ReadText(const std::string& file, std::string& text, std::string& error) {
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        error = file + ": cannot read the file (" + ec.message() + ")";
        return false;
    }
    if (size > kMaxFileBytes) {
        error = file + ": the file is too large (" + std::to_string(size) + " bytes)";
        return false;
    }
    // Binary mode keeps the byte count equal to file_size; translated line ends would leave the
    // read short and fail it.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": cannot open the file";
        return false;
    }
    text.resize(static_cast<size_t>(size));
    // Fewer bytes than asked for set the stream's fail state, so a file that shrank meanwhile is
    // an error, not half a document.
    if (!in.read(text.data(), static_cast<std::streamsize>(size))) {
        error = file + ": cannot read the file";
        return false;
    }
    return true;
}

// Arrays and objects nested deeper than this are refused before the document is built: printing
// and reading values recurse, and a small file can nest tens of thousands of levels.
constexpr int kMaxValueDepth = 1000;

// Parse events that only track nesting; stops the parse at the first level too deep.
class DepthCheck final : public nlohmann::json_sax<Json> {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return Enter(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return Leave(); }
    bool start_array(std::size_t) override { return Enter(); }
    bool end_array() override { return Leave(); }
    // Syntax errors are left to the real parse, which words them.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    bool tooDeep = false;

private:
    bool Enter() {
        // Counts before comparing: 1000 nested levels pass, and the opening bracket of level 1001
        // stops the parse.
        if (++depth_ <= kMaxValueDepth) return true;
        tooDeep = true;
        return false;
    }
    bool Leave() {
        --depth_;
        return true;
    }
    int depth_ = 0;
};

// Runs over the text twice. The first pass builds no values and just measures nesting; a syntax
// error found there is ignored, because the second pass meets it again and throws with the wording
// to report.
bool Parse(const std::string& file, const std::string& text, Json& out, std::string& error) {
    DepthCheck depth;
    if (!Json::sax_parse(text, &depth, nlohmann::json::input_format_t::json, /*strict=*/true,
                         /*ignore_comments=*/true) &&
        depth.tooDeep) {
        error = file + ": arrays and objects are nested more than " + std::to_string(kMaxValueDepth) + " levels deep";
        return false;
    }
    try {
        out = Json::parse(text, nullptr, true, /*ignore_comments=*/true);
        return true;
    } catch (const Json::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." without the tag.
        std::string what = e.what();
        size_t tag = what.find("] ");
        error = file + ": " + (tag == std::string::npos ? what : what.substr(tag + 2));
        return false;
    }
}

// Builds the template of one prefab file. With root "assets" and full path
// "assets/prefabs/Bullet", the file is "assets/prefabs/Bullet.json" and the resource path is
// "prefabs/Bullet". On failure the result is null and `error` holds the reason.
std::shared_ptr<void> LoadPrefabAsset(World& world, const std::string& fullPath, std::string& error) {
    std::string file = EndsWith(fullPath, ".json") ? fullPath : fullPath + ".json";
    const std::string& root = world.resources().root();
    std::string resourcePath = file.substr(0, file.size() - 5);
    // Comparing with the slash included keeps a root "assets" from matching "assets2/X".
    if (!root.empty() && resourcePath.compare(0, root.size() + 1, root + "/") == 0)
        resourcePath.erase(0, root.size() + 1);
    if (!IsFile(file)) {
        error = "no such file " + file;
        return nullptr;
    }
    std::string text;
    Json document;
    if (!ReadText(file, text, error) || !Parse(file, text, document, error)) {
        error = "its file has errors:\n" + error;
        return nullptr;
    }
    PrefabLibrary& library = PrefabLibrary::Of(world);
    SceneReader reader(world, file, SceneReader::Mode::Prefab, resourcePath);
    // While this mark is set, SceneReader::LoadPrefab refuses the same path, which stops prefabs
    // that contain each other from loading forever. ReadPrefab turns standard exceptions into
    // errors, so EndLoading is reached after such a failure too.
    library.BeginLoading(resourcePath);
    GameObject* templateRoot = reader.ReadPrefab(document);
    library.EndLoading();
    if (!templateRoot) {
        error = "its file has errors:\n" + reader.ErrorText();
        return nullptr;
    }
    library.Add(*templateRoot, resourcePath);
    return std::make_shared<Prefab>(*templateRoot, resourcePath);
}

// The path as given, with ".json" added, then the same under the asset root.
std::string FindJsonFile(const std::string& root, const std::string& path) {
    std::vector<std::string> candidates{path};
    if (!EndsWith(path, ".json")) candidates.push_back(path + ".json");
    if (!root.empty() && !path.empty() && path.front() != '/') {
        // The count is fixed beforehand because the loop appends to the list it reads. For root
        // "assets" and path "scenes/Game" the order tried is scenes/Game, scenes/Game.json,
        // assets/scenes/Game, assets/scenes/Game.json.
        size_t n = candidates.size();
        for (size_t i = 0; i < n; ++i) candidates.push_back(root + "/" + candidates[i]);
    }
    for (const std::string& c : candidates)
        if (IsFile(c)) return c;
    return {};
}

std::string FindSceneFile(World& world, const std::string& path) { return FindJsonFile(world.resources().root(), path); }

}  // namespace

void RegisterPrefabLoader() {
    // The static's initializer runs once per process, so calling this for several worlds registers
    // the loader a single time.
    static const bool registered = [] {
        RegisterAssetLoader(typeid(Prefab), &LoadPrefabAsset);
        return true;
    }();
    (void)registered;
}

void InstallSceneLoader(World& world) {
    RegisterPrefabLoader();
    PrefabLibrary::Of(world);
    world.SetSceneLoader(&LoadSceneFile);
}

bool ReadDataFile(const std::string& path, World* world, std::string& file, Json& document, std::string& error) {
    file = FindJsonFile(world ? world->resources().root() : std::string(), path);
    if (file.empty()) {
        error = path + ": no such data file";
        return false;
    }
    std::string text;
    return ReadText(file, text, error) && Parse(file, text, document, error);
}

bool LoadSceneFile(World& world, Scene& /*scene*/, const std::string& path, std::string& error) {
    // The world routes every object created during the call into the scene being loaded.
    std::string file = FindSceneFile(world, path);
    if (file.empty()) {
        error = path + ": no such scene file";
        return false;
    }
    std::string text;
    Json document;
    if (!ReadText(file, text, error) || !Parse(file, text, document, error)) return false;
    SceneReader reader(world, file, SceneReader::Mode::Scene);
    // The reader gathers its own errors, which are copied out on failure. Objects built before the
    // failure stay for the world to drop.
    if (reader.ReadScene(document)) return true;
    error = reader.ErrorText();
    return false;
}

}  // namespace engine::io
