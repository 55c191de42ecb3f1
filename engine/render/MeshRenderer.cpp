/*
 * Finds the mesh through the object's MeshFilter and computes its world-space box.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

namespace engine {

MeshFilter* MeshRenderer::filter() const {
    // The lookup is repeated while nothing is held, so a filter added later is still found.
    if (!filter_) filter_ = GetComponent<MeshFilter>();
    return filter_.get();
}

const Mesh* MeshRenderer::mesh() const {
    MeshFilter* f = filter();
    return f ? f->mesh.get() : nullptr;
}

Bounds MeshRenderer::bounds() const {
    const Mesh* m = mesh();
    const Transform& t = transform();
    // Nothing to draw gives a box without size at the object's position.
    if (!m || m->vertexCount() == 0) return Bounds(t.position(), Vector3::zero());
    const Matrix4x4& world = t.localToWorldMatrix();
    const Bounds& local = m->bounds();
    // Centre moved as a point, extents through the absolute rotation-scale part of the matrix.
    Vector3 c = world.MultiplyPoint3x4(local.center);
    Vector3 e = local.extents;
    Vector3 ext;
    for (int row = 0; row < 3; ++row) {
        // The matrix is indexed column first. Absolute values keep turned axes from cancelling: a
        // quarter turn about Y changes extents (1, 2, 3) to (3, 2, 1).
        ext[row] = std::fabs(world.m[0][row]) * e.x + std::fabs(world.m[1][row]) * e.y + std::fabs(world.m[2][row]) * e.z;
    }
    Bounds b;
    b.center = c;
    b.extents = ext;
    return b;
}

FOAM_REFLECT(MeshRenderer)
FOAM_REFLECT_BASE(MeshRenderer, Renderer)

}  // namespace engine
