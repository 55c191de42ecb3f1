/*
 * Reads and writes sound rows and game settings as JSON objects. Read lets CheckKeys refuse
 * non-objects and unknown keys, then fills the fields one after another through ReadMember. Both
 * helpers extend ctx.path by the key they are working on and put it back afterwards, so nested
 * reads and errors run with the right place set.
 */
#include "game/audio/AudioItem.h"

namespace engine {

namespace {
// Reads `key` of object `j` into `out` when present; unknown keys are errors.
template <typename T>
bool ReadMember(const Json& j, const char* key, T& out, ReadContext& ctx) {
    // A missing key is no error: the field keeps the value it had, such as volume 1 in a fresh
    // row.
    if (!j.contains(key)) return true;
    std::string base = ctx.path;
    ctx.path = base + "/" + key;
    bool ok = FieldTraits<T>::Read(out, j[key], ctx);
    // Restored on failure too, because the same ctx serves the next members. From "a/0" the key
    // "clip" gives "a/0/clip", then "a/0" again.
    ctx.path = base;
    return ok;
}

bool CheckKeys(const Json& j, std::initializer_list<const char*> keys, ReadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error("expected an object");
        return false;
    }
    // The loop goes on after an unknown key, so one pass reports them all: a row with two misspelt
    // keys gives two errors.
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* k : keys) known |= it.key() == k;
        if (!known) {
            std::string base = ctx.path;
            ctx.path = base + "/" + it.key();
            ctx.Error("unknown key");
            ctx.path = base;
            ok = false;
        }
    }
    return ok;
}
}  // namespace

bool FieldTraits<AudioItem>::Read(AudioItem& v, const Json& j, ReadContext& ctx) {
    if (!CheckKeys(j, {"name", "volume", "MinTimeBetweenCall", "loop", "clip"}, ctx)) return false;
    // The chain stops at the first member that fails, and the members before it have already been
    // written to v.
    return ReadMember(j, "name", v.name, ctx) && ReadMember(j, "volume", v.volume, ctx) &&
           ReadMember(j, "MinTimeBetweenCall", v.MinTimeBetweenCall, ctx) && ReadMember(j, "loop", v.loop, ctx) &&
           ReadMember(j, "clip", v.clip, ctx);
}

// lastTimePlayed is left out as run-time state. Every key written here must also be in Read's
// list, or Read would refuse the row.
Json FieldTraits<AudioItem>::Write(const AudioItem& v, WriteContext& ctx) {
    return Json{{"name", v.name},
                {"volume", v.volume},
                {"MinTimeBetweenCall", v.MinTimeBetweenCall},
                {"loop", v.loop},
                {"clip", FieldTraits<std::vector<std::shared_ptr<AudioClip>>>::Write(v.clip, ctx)}};
}

bool FieldTraits<GameSettings>::Read(GameSettings& v, const Json& j, ReadContext& ctx) {
    if (!CheckKeys(j, {"timeScale", "framerate", "showFPSCounter", "MusicVolume", "SFXVolume"}, ctx)) return false;
    return ReadMember(j, "timeScale", v.timeScale, ctx) && ReadMember(j, "framerate", v.framerate, ctx) &&
           ReadMember(j, "showFPSCounter", v.showFPSCounter, ctx) && ReadMember(j, "MusicVolume", v.MusicVolume, ctx) &&
           ReadMember(j, "SFXVolume", v.SFXVolume, ctx);
}

Json FieldTraits<GameSettings>::Write(const GameSettings& v, WriteContext&) {
    return Json{{"timeScale", v.timeScale},
                {"framerate", v.framerate},
                {"showFPSCounter", v.showFPSCounter},
                {"MusicVolume", v.MusicVolume},
                {"SFXVolume", v.SFXVolume}};
}

}  // namespace engine
