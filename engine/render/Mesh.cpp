/*
 * Keeps a mesh's arrays consistent while they are edited. Each edit asks Writable first, so a
 * read-only mesh stays as it is. Normals, uvs, colours and triangles are then checked against the
 * current vertex count before they replace the old data, so vertices have to be set first. Changes
 * to the arrays end in MarkChanged, which raises the version. Only the serial counter is atomic;
 * the mesh itself takes no lock.
 */
#include "engine/render/Mesh.h"

#include <atomic>

#include "engine/core/Log.h"

namespace engine {

namespace {
// Atomic, so meshes built on different threads still get distinct serials. Counting starts at 1,
// which leaves the field's default of 0 unused by any constructed mesh.
std::atomic<uint64_t> g_nextMeshSerial{1};
}

Mesh::Mesh() : serial_(g_nextMeshSerial.fetch_add(1)) {}

// The constructor gives the copy a new serial, version 1 and a cleared read-only flag. Those three
// are deliberately not copied, since a copied flag would make the clone as uneditable as its
// source.
std::shared_ptr<Mesh> Mesh::Clone() const {
    auto copy = std::make_shared<Mesh>(name);
    copy->vertices_ = vertices_;
    copy->normals_ = normals_;
    copy->uv_ = uv_;
    copy->colors_ = colors_;
    copy->submeshes_ = submeshes_;
    copy->bounds_ = bounds_;
    return copy;
}

bool Mesh::Writable(const char* operation) {
    if (!readOnly_) return true;
    LogError("mesh '{}' is shared read-only: {} refused (edit MeshFilter::EditableMesh(), a copy of its own)", name,
             operation);
    return false;
}

void Mesh::SetBounds(const Bounds& b) {
    if (Writable("SetBounds")) bounds_ = b;
}

void Mesh::MarkChanged() {
    if (Writable("MarkChanged")) ++version_;
}

void Mesh::Clear() {
    if (!Writable("Clear")) return;
    vertices_.clear();
    normals_.clear();
    uv_.clear();
    colors_.clear();
    // One empty submesh has to remain, or SetTriangles with its default submesh 0 would fail its
    // range check.
    submeshes_.assign(1, {});
    bounds_ = {};
    MarkChanged();
}

// Arrays that still match the new length are kept, so moving points without changing their number
// preserves normals, uvs and colours. The bounds are not recomputed here; SetTriangles or
// RecalculateBounds does that.
void Mesh::SetVertices(std::vector<Vector3> vertices) {
    if (!Writable("SetVertices")) return;
    vertices_ = std::move(vertices);
    const size_t n = vertices_.size();
    if (normals_.size() != n) normals_.clear();
    if (uv_.size() != n) uv_.clear();
    if (colors_.size() != n) colors_.clear();
    // Indices into the old array that no longer exist would read past the end when drawn.
    for (auto& tris : submeshes_) {
        for (int32_t i : tris) {
            if (i < 0 || static_cast<size_t>(i) >= n) {
                LogWarning("Mesh '{}': vertex count changed to {}; its triangles were dropped", name, n);
                // One bad index empties the whole submesh. Going from 8 to 4 vertices, a submesh
                // that uses index 5 is emptied while one that uses only 0 to 3 survives. The break
                // is required because clear() invalidates the iterators of this loop.
                tris.clear();
                break;
            }
        }
    }
    MarkChanged();
}

bool Mesh::SetNormals(std::vector<Vector3> normals) {
    if (!Writable("SetNormals")) return false;
    // An empty array passes the check and removes the normals.
    if (!normals.empty() && normals.size() != vertices_.size()) {
        LogError("Mesh '{}': {} normals given for {} vertices", name, normals.size(), vertices_.size());
        return false;
    }
    normals_ = std::move(normals);
    MarkChanged();
    return true;
}

bool Mesh::SetUVs(std::vector<Vector2> uv) {
    if (!Writable("SetUVs")) return false;
    if (!uv.empty() && uv.size() != vertices_.size()) {
        LogError("Mesh '{}': {} uvs given for {} vertices", name, uv.size(), vertices_.size());
        return false;
    }
    uv_ = std::move(uv);
    MarkChanged();
    return true;
}

bool Mesh::SetColors(std::vector<Color> colors) {
    if (!Writable("SetColors")) return false;
    if (!colors.empty() && colors.size() != vertices_.size()) {
        LogError("Mesh '{}': {} colours given for {} vertices", name, colors.size(), vertices_.size());
        return false;
    }
    colors_ = std::move(colors);
    MarkChanged();
    return true;
}

bool Mesh::SetTriangles(std::vector<int32_t> triangles, int submesh, bool calculateBounds) {
    if (!Writable("SetTriangles")) return false;
    if (submesh < 0 || submesh >= subMeshCount()) {
        LogError("Mesh '{}': submesh {} out of range (count {})", name, submesh, subMeshCount());
        return false;
    }
    if (triangles.size() % 3 != 0) {
        LogError("Mesh '{}': triangle index count {} is not a multiple of 3", name, triangles.size());
        return false;
    }
    const int32_t n = vertexCount();
    // All indices are checked before anything is stored, so a refused call leaves the old
    // triangles in place. RecalculateNormals relies on this check when it indexes the vertices
    // directly.
    for (size_t i = 0; i < triangles.size(); ++i) {
        if (triangles[i] < 0 || triangles[i] >= n) {
            LogError("Mesh '{}': triangle index [{}] = {} out of range (vertex count {})", name, i, triangles[i], n);
            return false;
        }
    }
    submeshes_[static_cast<size_t>(submesh)] = std::move(triangles);
    if (calculateBounds) RecalculateBounds();
    MarkChanged();
    return true;
}

const std::vector<int32_t>& Mesh::triangles(int submesh) const {
    // Static, so the reference returned for a bad submesh number stays valid after the call.
    static const std::vector<int32_t> empty;
    if (submesh < 0 || submesh >= subMeshCount()) return empty;
    return submeshes_[static_cast<size_t>(submesh)];
}

std::vector<int32_t> Mesh::allTriangles() const {
    std::vector<int32_t> out;
    for (const auto& s : submeshes_) out.insert(out.end(), s.begin(), s.end());
    return out;
}

void Mesh::SetSubMeshCount(int count) {
    if (!Writable("SetSubMeshCount")) return;
    // Shrinking discards the triangles of the submeshes at the end; those that remain keep their
    // indices.
    submeshes_.resize(static_cast<size_t>(count < 1 ? 1 : count));
    MarkChanged();
}

void Mesh::RecalculateNormals() {
    if (!Writable("RecalculateNormals")) return;
    std::vector<Vector3> normals(vertices_.size());
    // The sums run across all submeshes, so a vertex used by two of them gets one common normal.
    // Vertices that merely share a position are summed separately, which keeps a seam or hard edge
    // between them.
    for (const auto& tris : submeshes_) {
        for (size_t i = 0; i + 2 < tris.size(); i += 3) {
            const Vector3& a = vertices_[static_cast<size_t>(tris[i])];
            const Vector3& b = vertices_[static_cast<size_t>(tris[i + 1])];
            const Vector3& c = vertices_[static_cast<size_t>(tris[i + 2])];
            // Clockwise front faces in a left-handed space: (b - a) x (c - a) points out of the front.
            // Its length is twice the area, which weights the average.
            Vector3 face = Vector3::Cross(b - a, c - a);
            for (int k = 0; k < 3; ++k) normals[static_cast<size_t>(tris[i + static_cast<size_t>(k)])] += face;
        }
    }
    for (auto& nrm : normals) nrm = Vector3::Normalize(nrm);
    normals_ = std::move(normals);
    MarkChanged();
}

void Mesh::RecalculateBounds() {
    if (!Writable("RecalculateBounds")) return;
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    // Starting from the first vertex keeps the origin out of the box: points with x from 5 to 7
    // give 5 to 7, not 0 to 7.
    Vector3 mn = vertices_[0], mx = vertices_[0];
    for (const auto& v : vertices_) {
        mn = Vector3::Min(mn, v);
        mx = Vector3::Max(mx, v);
    }
    bounds_ = Bounds::FromMinMax(mn, mx);
}

}  // namespace engine
