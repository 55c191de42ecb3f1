// engine/render/MeshFilter.h — holds the mesh that the MeshRenderer on the same object draws.
//
// The mesh is shared by pointer; game code may rebuild it in place every frame (the renderer picks up
// the new version) or hand over another mesh. A read-only mesh (a primitive, an inline mesh of a scene
// file) is edited through EditableMesh(), which first swaps in a copy owned by this filter.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshFilter final : public Component {
public:
    MeshFilter() = default;
    explicit MeshFilter(std::shared_ptr<Mesh> m) : mesh(std::move(m)) {}

    const std::shared_ptr<Mesh>& sharedMesh() const { return mesh; }
    void SetMesh(std::shared_ptr<Mesh> m) { mesh = std::move(m); }
    // The mesh to edit: a copy of a read-only one (kept from then on), a new empty one when none.
    Mesh& EditableMesh();

    std::shared_ptr<Mesh> mesh;  // may be empty: nothing is drawn
};

}  // namespace engine
