// engine/render/Mesh.h — triangle mesh data, rebuilt freely by game code; no graphics API inside.
//
// Triangles are index triples into the vertex arrays, clockwise when seen from the front (the side the
// normal points to), in the object's local space. Optional arrays (normals, uv, colors) are either empty
// or exactly as long as `vertices`. Every change bumps `version()` so the GPU side re-uploads a mesh only
// when it changed; `serial()` names the mesh for caches (never reused within a process).
//
// A mesh handed out to many users (the primitives, identical inline meshes of scene files) is
// read-only: its edits are refused with an error, so one object, or one world, cannot reshape what
// the others draw. Clone() gives an editable copy; MeshFilter::EditableMesh() makes one on first edit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Mesh final {
public:
    Mesh();
    explicit Mesh(std::string meshName) : Mesh() { name = std::move(meshName); }

    std::string name;

    // Removes every vertex, index and submesh (back to one empty submesh).
    void Clear();

    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<Vector3>& normals() const { return normals_; }
    const std::vector<Vector2>& uv() const { return uv_; }
    const std::vector<Color>& colors() const { return colors_; }
    int vertexCount() const { return static_cast<int>(vertices_.size()); }

    // Replacing the vertices drops indices that no longer fit (with a warning) and arrays of another length.
    void SetVertices(std::vector<Vector3> vertices);
    // Arrays whose length differs from the vertex count are refused with an error naming the mesh.
    bool SetNormals(std::vector<Vector3> normals);
    bool SetUVs(std::vector<Vector2> uv);
    bool SetColors(std::vector<Color> colors);

    // Indices of one submesh (each submesh is drawn with the renderer's material of the same index).
    // Refused with an error when the count is not a multiple of 3 or an index is out of range.
    // Recomputes the bounds unless told not to.
    bool SetTriangles(std::vector<int32_t> triangles, int submesh = 0, bool calculateBounds = true);
    const std::vector<int32_t>& triangles(int submesh = 0) const;
    std::vector<int32_t> allTriangles() const;  // every submesh, in order
    int subMeshCount() const { return static_cast<int>(submeshes_.size()); }
    void SetSubMeshCount(int count);  // at least 1; new submeshes are empty

    // Smooth normals: each vertex gets the area-weighted average of its triangles' face normals.
    void RecalculateNormals();
    void RecalculateBounds();
    const Bounds& bounds() const { return bounds_; }  // local space
    void SetBounds(const Bounds& b);

    uint32_t version() const { return version_; }
    uint64_t serial() const { return serial_; }
    void MarkChanged();

    // From now on every edit is refused; there is no way back (users rely on it staying as it is).
    void MakeReadOnly() { readOnly_ = true; }
    bool isReadOnly() const { return readOnly_; }
    // An editable copy with a serial of its own.
    std::shared_ptr<Mesh> Clone() const;

private:
    bool Writable(const char* operation);

    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Vector2> uv_;
    std::vector<Color> colors_;
    std::vector<std::vector<int32_t>> submeshes_{1};
    Bounds bounds_;
    uint32_t version_ = 1;
    uint64_t serial_ = 0;
    bool readOnly_ = false;
};

}  // namespace engine
