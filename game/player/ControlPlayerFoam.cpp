// ControlPlayer: the foam step of every grounded frame and the sounds of foam surfaces. The step finds
// the surface under the feet, presses the key or pops the bubble there, releases a key no longer stood
// on, and plays a positioned pop or click chosen by the surface's kind and size.
#include "game/player/ControlPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "game/audio/GlobalAudioPlayer.h"
#include "game/state/Stats.h"

using namespace engine;

// Runs the foam step and turns surfaces into sounds. HandleFoamSurfaceAudio looks up the surface
// under the feet, settles which key counts as held, releases the previous one, then presses or
// pops and plays the matching clip. OnLand enters the same sound path from the landing event and
// falls back to the ordinary landing sound. Clip names are built from size and kind, loaded
// through two static caches shared by all players, and paced by nextFoamSurfaceSoundTime.
std::unordered_map<std::string, std::shared_ptr<AudioClip>> ControlPlayer::s_foamSurfaceAudioClips;
std::unordered_set<std::string> ControlPlayer::s_missingFoamSurfaceAudioClips;

namespace {

constexpr std::string_view kSmall = "小", kMedium = "中", kLarge = "大";
constexpr std::string_view kBubbleWrap = "泡泡纸", kKeySound = "按键声";

// Strips both kinds of slash from the ends and keeps inner ones: "/a/b/" becomes "a/b", and a text
// of slashes alone becomes empty.
std::string TrimSlashes(const std::string& folder) {
    size_t b = folder.find_first_not_of("/\\");
    if (b == std::string::npos) return {};
    size_t e = folder.find_last_not_of("/\\");
    return folder.substr(b, e - b + 1);
}

}  // namespace

// Takes the bottom of the mover's bounds, so the point follows the capsule's size; a bottom at y =
// 2.00 gives 2.05. With the mover absent or disabled it is the character's own position.
Vector3 ControlPlayer::GetFoamFootPosition() const {
    if (_controller && _controller->enabled()) {
        Bounds b = _controller->bounds();
        return {b.center.x, b.min().y + 0.05f, b.center.z};
    }
    return transform().position();
}

void ControlPlayer::HandleFoamSurfaceAudio(bool wasGrounded) {
    Stats* s = stats.get();
    // Leaving the ground, dying or switching the sounds off must still let go of a held key, or it
    // would stay pressed with nobody on it.
    if (!foamSurfaceAudioEnabled || !_grounded || (s && s->dead)) {
        ReleasePressedKeyboard(nullptr);
        wasGroundedForFoamAudio = _grounded;
        return;
    }
    FoamSurfaceEntry surface;
    bool found = TryFindFoamSurface(surface);
    Transform* key = found && surface.kind == FoamSurfaceKind::Keyboard ? surface.transform.get() : nullptr;
    Transform* held = currentPressedKeyboard.get();
    // A held key that is still touched wins over a newly found one, so feet resting across two
    // keys do not flip between them and click repeatedly.
    if (held && IsKeyboardSurfaceStillTouched(held) && held != key) key = held;
    bool onKey = key != nullptr;
    bool needsPress = onKey && !IsKeyboardSurfacePressed(key);
    // Passing the chosen key spares it from release; null, when no key is underfoot, spares none.
    ReleasePressedKeyboard(key);
    // The first grounded frame after a flight always sounds.
    bool force = !wasGrounded || !wasGroundedForFoamAudio;
    if (onKey) {
        // A key clicks once, on being pressed; standing or walking on it while it stays down is
        // silent.
        if (needsPress && TryAnimateFoamSurface(surface)) PlayFoamSurfaceSound(surface, true);
    } else if (force || speed > foamSurfaceMinMoveSpeed) {
        // Standing still on a bubble neither pops it nor sounds.
        TryPlayFoamSurfaceSound(surface, found, force, false);
    }
    wasGroundedForFoamAudio = _grounded;
}

// The default sound plays when no foam surface is found, when foam sounds are off, or when the
// foam clip cannot be loaded. A surface that stays silent because of the cool-down or a popped
// bubble still suppresses it.
void ControlPlayer::OnLand() {
    if (!TryPlayFoamSurfaceSound(true, true))
        GlobalAudioPlayer::PlaySFXAtPosition("OnLand", transform().position());
}

bool ControlPlayer::TryPlayFoamSurfaceSound(bool force, bool suppressDefaultOnSurface) {
    return TryPlayFoamSurfaceSound(FoamSurfaceEntry{}, false, force, suppressDefaultOnSurface);
}

// The result tells the caller whether the surface has dealt with the sound, not whether one was
// heard: with suppressDefaultOnSurface set, silent outcomes also return true.
bool ControlPlayer::TryPlayFoamSurfaceSound(const FoamSurfaceEntry& knownSurface, bool hasKnownSurface, bool force,
                                            bool suppressDefaultOnSurface) {
    if (!foamSurfaceAudioEnabled) return false;
    FoamSurfaceEntry surface = knownSurface;
    if (!hasKnownSurface && !TryFindFoamSurface(surface)) return false;
    if (surface.kind == FoamSurfaceKind::Keyboard) {
        if (TryPressKeyboardSurface(surface.transform.get())) PlayFoamSurfaceSound(surface, true);
        return suppressDefaultOnSurface;
    }
    // Comes before the cool-down test, so a bubble touched during the cool-down still pops, just
    // without its own sound.
    bool animated = TryAnimateFoamSurface(surface);
    // Popped bubbles are silent.
    if (!animated && surface.kind == FoamSurfaceKind::BubbleWrap && IsBubbleSurfacePopped(surface.transform.get()))
        return suppressDefaultOnSurface;
    if (world().time().time < nextFoamSurfaceSoundTime) return suppressDefaultOnSurface || animated || !force;
    std::string name = GetFoamSurfaceSfxName(surface);
    if (name.empty() || !PlayFoamSurfaceResourceSound(name)) return false;
    // Limits bubble sounds to one per interval: with the default 0.16, one played at 10.00 holds
    // back the next until 10.16.
    nextFoamSurfaceSoundTime = world().time().time + foamSurfaceSoundInterval;
    return true;
}

bool ControlPlayer::PlayFoamSurfaceSound(const FoamSurfaceEntry& surface, bool ignoreCooldown) {
    if (!surface.transform || !foamSurfaceAudioEnabled) return false;
    if (!ignoreCooldown && world().time().time < nextFoamSurfaceSoundTime) return false;
    std::string name = GetFoamSurfaceSfxName(surface);
    if (name.empty() || !PlayFoamSurfaceResourceSound(name)) return false;
    // A click that ignores the cool-down still starts a new one.
    nextFoamSurfaceSoundTime = world().time().time + foamSurfaceSoundInterval;
    return true;
}

float ControlPlayer::GetFoamSurfaceScale(const Transform* surfaceTransform) const {
    if (!surfaceTransform) return 1;
    Vector3 s = surfaceTransform->lossyScale();
    // The largest axis decides, and signs are dropped so a mirrored object counts by its real
    // size: (-0.5, 1.3, 1) gives 1.3.
    return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

std::string ControlPlayer::GetFoamSurfaceSfxName(const FoamSurfaceEntry& surface) const {
    std::string_view kind;
    if (surface.kind == FoamSurfaceKind::BubbleWrap) kind = kBubbleWrap;
    else if (surface.kind == FoamSurfaceKind::Keyboard) kind = kKeySound;
    else return {};
    float scale = GetFoamSurfaceScale(surface.transform.get());
    // Both limits belong to the outer sizes: with the defaults, 0.75 is small, 1.25 is large and
    // 1.0 is medium. A surface without a transform has scale 1 and so is medium.
    std::string_view size = scale <= foamSmallScaleMax ? kSmall : scale >= foamLargeScaleMin ? kLarge : kMedium;
    std::string name;
    name.reserve(size.size() + kind.size());
    // Size comes first, then kind, so a key of scale 1 asks for "中按键声"; the clip resources must
    // carry exactly these names.
    name.append(size).append(kind);
    return name;
}

std::shared_ptr<AudioClip> ControlPlayer::LoadFoamSurfaceAudioClip(const std::string& clipName) {
    std::string folder = TrimSlashes(foamSurfaceAudioResourceFolder);
    std::string path = folder.empty() ? clipName : folder + "/" + clipName;
    if (auto it = s_foamSurfaceAudioClips.find(path); it != s_foamSurfaceAudioClips.end()) return it->second;
    // A failed path is remembered, so it is searched for and warned about once rather than on each
    // step. A clip that turns up later under that path is not picked up while the entry stands.
    if (s_missingFoamSurfaceAudioClips.count(path)) return nullptr;
    std::shared_ptr<AudioClip> clip = world().resources().TryLoadResource<AudioClip>(path);
    if (!clip) {
        s_missingFoamSurfaceAudioClips.insert(path);
        LogWarning("Missing foam surface audio Resources clip: " + path);
        return nullptr;
    }
    s_foamSurfaceAudioClips.emplace(path, clip);
    return clip;
}

bool ControlPlayer::PlayFoamSurfaceResourceSound(const std::string& sfxName) {
    std::shared_ptr<AudioClip> clip = LoadFoamSurfaceAudioClip(sfxName);
    if (!clip) return false;
    // A short-lived object of its own, so overlapping pops and clicks each keep their place.
    GameObject& sfx = world().CreateGameObject("FoamSurfaceSFX_" + sfxName);
    sfx.transform().SetParent(&transform().root(), true);
    // The sound sits at the player's position, not at the surface's, and is placed after parenting
    // so that it ends up there.
    sfx.transform().SetPosition(transform().position());
    AudioSource& source = sfx.AddComponent<AudioSource>();
    source.playOnAwake = false;
    source.clip = clip;
    source.spatialBlend = 1;
    source.minDistance = 4;
    source.volume = foamSurfaceSfxVolume;
    source.Play();
    // The object outlasts its clip by 0.05 s so the end is not cut off; a 0.40 s clip is removed
    // after 0.45 s.
    world().Destroy(&sfx, clip->length() + 0.05f);
    return true;
}

FOAM_METHODS(ControlPlayer, OnLand)
