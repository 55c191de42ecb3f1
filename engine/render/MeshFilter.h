// engine/render/MeshFilter.h — holds the mesh that the MeshRenderer on the same object draws.
//
// The mesh is shared by pointer; game code may rebuild it in place every frame (the renderer picks up
// the new version) or hand over another mesh.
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

    std::shared_ptr<Mesh> mesh;  // may be empty: nothing is drawn
};

}  // namespace engine
