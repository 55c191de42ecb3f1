#pragma once

namespace engine::gl {

// Under AddressSanitizer builds, marks every shared library loaded into the process so far as never to be
// unloaded, so the GL driver that EGL or SDL opened stays mapped until the leak report at exit and its
// one-time allocations show with their module names (and can be suppressed by them). Does nothing in
// other builds. Call once a context exists (the driver is loaded by then); cheap to call again.
void KeepDriverLibrariesLoaded();

}  // namespace engine::gl
