/*
 * Provides the application service of a world: opening addresses in the desktop's handler, screen
 * size, pause state and the folder for persistent data. OpenURL checks the address and hands it to
 * opener_, which by default starts xdg-open as a child process. Started children are kept in
 * children_ and collected at the end of later frames, so opening an address does not stall the
 * game.
 */
#include "engine/platform/Application.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Log.h"

// POSIX leaves it to the program to declare environ; it is passed on so the child inherits the
// environment.
extern char** environ;

namespace engine {

namespace {
constexpr size_t kMaxAddressLength = 8192;
}

Application::Application(World& world) : world_(world), persistentDataPath_(DefaultPersistentDataPath()) {
    // The lambda captures this, so the object must stay at the same address for as long as opener_
    // may run.
    opener_ = [this](const std::string& address) { return SpawnOpener("xdg-open", address, children_); };
}

Application::~Application() { ReapChildren(); }

Application& Application::Of(World& world) {
    if (auto* app = world.GetService<Application>()) return *app;
    return world.AddService(std::make_unique<Application>(world));
}

bool Application::IsOpenableAddress(std::string_view address, std::string* why) {
    auto refuse = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (address.empty()) return refuse("the address is empty");
    if (address.size() > kMaxAddressLength) return refuse("the address is longer than 8 KiB");
    // A program would read a leading '-' as an option and not as an address.
    if (address.front() == '-') return refuse("the address starts with '-'");
    // The loop variable is unsigned so that UTF-8 bytes from 0x80 up are not seen as negative and
    // mistaken for control characters.
    for (unsigned char c : address)
        if (c < 0x20 || c == 0x7F) return refuse("the address contains a control character");
    return true;
}

// With the default opener, true means that the process was started, not that the address was
// opened.
bool Application::OpenURL(std::string_view address) {
    std::string why;
    if (!IsOpenableAddress(address, &why)) {
        // Only a prefix: the refused text may be long or binary.
        LogWarning("OpenURL refused ({}): '{}'", why, address.substr(0, 80));
        return false;
    }
    if (!opener_) return false;
    return opener_(std::string(address));
}

bool Application::SpawnOpener(const char* program, const std::string& address, std::vector<pid_t>& children) {
    // posix_spawnp with an argument vector: the address reaches the opener as one argument, and no
    // shell ever parses it. The child gets /dev/null as input so it cannot read the game's terminal.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A session of its own detaches the child from the game's terminal, so Ctrl+C there does not
    // reach it.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);

    // argv needs writable char pointers, hence the copies; the list must end in a null pointer.
    std::string programCopy = program;
    std::string addressCopy = address;
    char* argv[] = {programCopy.data(), addressCopy.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so rc goes to strerror and errno is not
    // consulted.
    int rc = posix_spawnp(&pid, program, &actions, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        LogWarning("OpenURL: could not start '{}': {}", program, std::strerror(rc));
        return false;
    }
    children.push_back(pid);
    return true;
}

void Application::ReapChildren() {
    // The opener usually hands the address to a browser and exits at once; collect it without waiting.
    for (size_t i = 0; i < children_.size();) {
        int status = 0;
        pid_t r = waitpid(children_[i], &status, WNOHANG);
        // waitpid gives 0 for a child still running, which stays listed. ECHILD means there is
        // nothing left to collect, so the entry goes too. Removal moves the last entry into the
        // gap and keeps i: with [10, 11, 12] and 10 finished, the list becomes [12, 11] and 12 is
        // checked next.
        if (r == children_[i] || (r < 0 && errno == ECHILD)) {
            children_[i] = children_.back();
            children_.pop_back();
        } else {
            ++i;
        }
    }
}

void Application::EndOfFrame(World&) {
    if (!children_.empty()) ReapChildren();
}

void Application::SetScreenSize(int width, int height) {
    // Sizes below 1 are raised, so 0x0 is stored as 1x1 and neither dimension can be zero.
    screenWidth_ = width < 1 ? 1 : width;
    screenHeight_ = height < 1 ? 1 : height;
}

void Application::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    world_.SetPaused(paused);
}

std::string DefaultPersistentDataPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The XDG rules say a relative path here is to be ignored, so just an absolute one counts.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/foamrun";
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        // Falls back to the user database when HOME is unset or relative. If that has no absolute
        // path either, the result is a folder relative to the working directory.
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') home = pw->pw_dir;
        else home = nullptr;
    }
    if (home) return std::string(home) + "/.local/share/foamrun";
    return "foamrun-data";
}

}  // namespace engine
