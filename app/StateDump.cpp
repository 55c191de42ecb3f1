/*
 * Turns a world into one JSON tree and puts that tree on disk. DumpState reads the time, the saved
 * keys, the log and the objects into the tree; WriteJsonFile accepts any tree and knows nothing of
 * the world. The text is complete in memory before a file is opened, and it reaches its final name
 * only through a rename.
 */
#include "app/StateDump.h"

#include <cstdio>
#include <fstream>

#include "engine/io/DumpWriter.h"
#include "engine/core/World.h"
#include "engine/storage/KeyValueStore.h"

namespace foam {

namespace {

nlohmann::json Vec(engine::Vector3 v) { return nlohmann::json::array({v.x, v.y, v.z}); }
}  // namespace

nlohmann::json DumpState(engine::World& world, const engine::KeyValueStore* store,
                         const std::vector<engine::LogEntry>& log) {
    using nlohmann::json;
    json out;
    out["frame"] = world.time().frameCount;
    out["time"] = world.time().timeAsDouble;
    // Starts as an empty object, so a null store or one without entries gives {} rather than null.
    json keys = json::object();
    if (store) {
        for (const auto& e : store->Entries()) {
            json v;
            // The visitor assigns whichever alternative the entry holds, so the value keeps its
            // own JSON type beside the type name.
            std::visit([&](const auto& x) { v = x; }, e.value);
            keys[e.key] = {{"type", engine::PrefTypeName(e.type())}, {"value", v}};
        }
    }
    out["keys"] = std::move(keys);
    // An explicit array makes an empty log come out as [] instead of null.
    json lines = json::array();
    for (const auto& l : log) lines.push_back({{"level", engine::LogLevelName(l.level)}, {"text", l.text}});
    out["log"] = std::move(lines);

    engine::io::DumpWriter ctx(world);
    json objects = json::array();
    world.VisitObjects(true, [&](engine::GameObject& g) {
        json o;
        o["path"] = engine::World::PathOf(g);
        o["name"] = g.name();
        o["tag"] = g.tag();
        o["layer"] = g.layer();
        o["activeSelf"] = g.activeSelf();
        o["activeInHierarchy"] = g.activeInHierarchy();
        o["position"] = Vec(g.transform().position());
        o["localScale"] = Vec(g.transform().localScale());
        json comps = engine::io::DumpComponents(g, ctx);
        o["components"] = std::move(comps);
        objects.push_back(std::move(o));
        return true;
    });
    out["objects"] = std::move(objects);
    return out;
}

bool WriteJsonFile(const std::string& path, const nlohmann::json& json, std::string& error) {
    // Texts come from saved keys, log lines and scene files and need not be valid UTF-8: bad bytes
    // become U+FFFD rather than an exception (which would leave an empty file behind).
    std::string text;
    try {
        text = json.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const std::exception& e) {
        error = std::string("cannot write the dump: ") + e.what();
        return false;
    }
    std::string tmp = path + ".tmp";
    {
        // This inner scope closes the stream, flushing what is still buffered, before the rename
        // below.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        // The message names the file the user asked for; the temporary beside it is ours.
        if (!f) {
            error = "cannot write '" + path + "'";
            return false;
        }
        f << text << '\n';
        if (!f.good()) {
            std::remove(tmp.c_str());
            error = "cannot write '" + path + "'";
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        error = "cannot write '" + path + "'";
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace foam
