// The scenario script parser: any bytes give a script or a "FILE:LINE: problem" message.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <string>

#include "app/ScenarioScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto script = foam::ParseScenarioScript(text, "fuzz.txt", error);
    if (!script && error.rfind("fuzz.txt:", 0) != 0) std::abort();  // every refusal names the line
    return 0;
}
