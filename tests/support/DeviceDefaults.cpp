// Linked into every test program: tests run with no display, sound card or speaker, so SDL uses its
// offscreen video and dummy audio drivers and OpenAL its null device, unless the environment already
// names others (a developer may run a test against a real window or device on purpose).
#include <cstdlib>

namespace {

const bool kDeviceDefaults = [] {
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

}  // namespace
