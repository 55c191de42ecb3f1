#include "engine/render/MeshFilter.h"

#include "engine/core/Reflect.h"
#include "engine/render/RenderAssets.h"

namespace engine {
FOAM_REFLECT(MeshFilter, mesh)
}  // namespace engine
