// engine/render/RenderAssets.h — render assets in scene files and resource folders.
//
// Field values in scene and prefab files:
//   mesh      "primitive:Box" (any MeshBuilder::Primitive name), an object with parameters such as
//             {"primitive": "Dome", "radius": 0.5, "height": 0.3} or {"primitive": "RoundedKey",
//             "size": [1, 0.4, 1], "cornerRadius": 0.15, "bevel": 0.06}, or null.
//   material  a path to "<path>.mat.json" under the asset root, or an inline object with the same keys:
//             {"color": "#FF8800", "texture": "sprites/wrap", "offset": [0, 0], "scale": [1, 1],
//             "transparent": false, "glossiness": 0.35, "rimLight": 0.25, "emission": [0, 0, 0],
//             "unlit": false, "receiveShadows": true, "name": "Bubble"}.
//   texture   a path to "<path>.png" under the asset root.
// Identical inline meshes and materials are shared, so objects written alike are drawn in one batch.
// Unknown keys and wrong types are errors naming the JSON path.
#pragma once

#include <memory>

#include "engine/core/Reflect.h"
#include "engine/draw/Texture.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

// Registers the Texture (.png) and Material (.mat.json) loaders with Resources; safe to call repeatedly.
void RegisterRenderAssetLoaders();

// Reads a material definition object (the inline form above); nullptr after reporting through ctx.
std::shared_ptr<Material> ReadMaterialJson(const Json& j, ReadContext& ctx);
std::shared_ptr<Mesh> ReadMeshJson(const Json& j, ReadContext& ctx);

template <>
struct FieldTraits<std::shared_ptr<Mesh>> {
    static bool Read(std::shared_ptr<Mesh>& v, const Json& j, ReadContext& ctx);
    static Json Write(const std::shared_ptr<Mesh>& v, WriteContext& ctx);
};
template <>
struct FieldTraits<std::shared_ptr<Material>> {
    static bool Read(std::shared_ptr<Material>& v, const Json& j, ReadContext& ctx);
    static Json Write(const std::shared_ptr<Material>& v, WriteContext& ctx);
};
template <>
struct FieldTraits<std::shared_ptr<Texture>> {
    static bool Read(std::shared_ptr<Texture>& v, const Json& j, ReadContext& ctx);
    static Json Write(const std::shared_ptr<Texture>& v, WriteContext& ctx);
};

}  // namespace engine
