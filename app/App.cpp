#include "app/App.h"

#include <cstdio>

namespace foam {
int RunApp(int, char**) {
    std::puts("foamrun");
    return 0;
}
}  // namespace foam
