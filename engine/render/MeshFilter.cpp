/*
 * Supplies an editable mesh on demand; a writable one is returned as it is, so edits reach every
 * filter sharing it.
 */
#include "engine/render/MeshFilter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/RenderAssets.h"

namespace engine {

Mesh& MeshFilter::EditableMesh() {
    if (!mesh) mesh = std::make_shared<Mesh>(gameObject().name());
    else if (mesh->isReadOnly()) mesh = mesh->Clone();
    return *mesh;
}

FOAM_REFLECT(MeshFilter, mesh)
}  // namespace engine
