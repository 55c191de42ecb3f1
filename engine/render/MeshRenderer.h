// engine/render/MeshRenderer.h — draws the MeshFilter's mesh of its object with its materials.
//
// Submesh i is drawn with material slot i (a mesh with more submeshes than slots uses the last slot
// for the rest). Renderers sharing mesh and material are drawn together in one instanced batch.
#pragma once

#include "engine/core/Object.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"

namespace engine {

class MeshRenderer final : public Renderer {
public:
    // The mesh's local bounds carried through the object's transform (a box around the 8 moved corners).
    Bounds bounds() const override;
    // The filter on the same object, nullptr when there is none.
    MeshFilter* filter() const;
    const Mesh* mesh() const;

private:
    mutable Ref<MeshFilter> filter_;
};

}  // namespace engine
