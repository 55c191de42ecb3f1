// engine/platform/Application.h — what the game may ask of the program it runs in.
//
// One Application per world (a world service): the quit request, opening an address with the
// system's opener, the screen size, pause/resume notices and the folder for saved data. The app sets
// the screen size and the data path; the window code reports minimise and focus changes through
// SetPaused. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "engine/core/World.h"

namespace engine {

class Application final : public WorldService {
public:
    // Opens an address; returns false when it could not be handed over. Replaceable for tests and for
    // hosts with their own way (Android's intent).
    using AddressOpener = std::function<bool(const std::string& address)>;

    explicit Application(World& world);
    ~Application() override;

    // The world's Application, created on first use.
    static Application& Of(World& world);

    // ---- quit ----
    void Quit() { quitRequested_ = true; }  // the frame loop ends after the current frame
    bool quitRequested() const { return quitRequested_; }

    // ---- addresses ----
    // Hands `address` to the opener (by default the desktop's `xdg-open`, started without a shell and
    // not waited for). Refuses, with a warning, an empty address, one longer than 8 KiB, one with
    // control characters, or one starting with '-' (it would read as an option of the opener).
    bool OpenURL(std::string_view address);
    void SetAddressOpener(AddressOpener opener) { opener_ = std::move(opener); }
    static bool IsOpenableAddress(std::string_view address, std::string* why = nullptr);
    // Starts `program` (looked up in PATH) with `address` as its one argument; false when it could
    // not be started. The child's id is appended to `children` for later reaping.
    static bool SpawnOpener(const char* program, const std::string& address, std::vector<pid_t>& children);

    // ---- screen ----
    // Pixels of the window's drawable area (the app sets them; 1280×720 until then).
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void SetScreenSize(int width, int height);  // values below 1 are raised to 1

    // ---- pause ----
    // Minimise or focus loss (true) and return (false). Repeated notices of the same state are merged;
    // a change is passed to World::SetPaused (OnApplicationPause of every behaviour and service).
    void SetPaused(bool paused);
    bool isPaused() const { return paused_; }

    // ---- saved data ----
    // Folder of the key-value store and other saves; the app sets it from --save-dir.
    const std::string& persistentDataPath() const { return persistentDataPath_; }
    void SetPersistentDataPath(std::string path) { persistentDataPath_ = std::move(path); }

    void EndOfFrame(World&) override;  // reaps finished opener processes

private:
    void ReapChildren();

    World& world_;
    AddressOpener opener_;
    std::vector<pid_t> children_;
    std::string persistentDataPath_;
    int screenWidth_ = 1280;
    int screenHeight_ = 720;
    bool quitRequested_ = false;
    bool paused_ = false;
};

// $XDG_DATA_HOME/foamrun when XDG_DATA_HOME is an absolute path, otherwise $HOME/.local/share/foamrun
// (the home folder from the password database when HOME is unset); "foamrun-data" as a last resort.
std::string DefaultPersistentDataPath();

}  // namespace engine
