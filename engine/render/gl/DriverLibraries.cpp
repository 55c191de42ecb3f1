#include "engine/render/gl/DriverLibraries.h"

#if defined(__SANITIZE_ADDRESS__)
#define FOAM_KEEP_DRIVERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FOAM_KEEP_DRIVERS 1
#endif
#endif

#ifdef FOAM_KEEP_DRIVERS
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>
#endif

namespace engine::gl {

#ifdef FOAM_KEEP_DRIVERS
void KeepDriverLibrariesLoaded() {
    // eglTerminate and SDL's video shutdown close the driver (Mesa's libEGL_mesa, the DRI/gallium
    // module); LeakSanitizer reports after that and cannot name the module of a frame that is gone.
    // Reopening a library that is already loaded with RTLD_NODELETE pins it for the life of the process.
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && info->dlpi_name[0] == '/')
                static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
            return 0;
        },
        &names);
    for (const std::string& name : names) dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}
#else
void KeepDriverLibrariesLoaded() {}
#endif

}  // namespace engine::gl
