// engine/render/Material.h — how a surface looks: colour, texture and lighting switches.
//
// Materials are shared by pointer: every renderer that holds the same material (and mesh) is drawn in
// one instanced batch. Renderer::material() gives a renderer its own copy on first access, so
// changing that copy touches only that renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/EnumValues.h"
#include "engine/core/Math.h"
#include "engine/draw/Texture.h"

namespace engine {

enum class RenderMode : uint8_t { Opaque, Transparent };
FOAM_ENUM_VALUES(RenderMode, Opaque, Transparent)

class Material final {
public:
    Material();
    explicit Material(Color c) : Material() { color = c; }
    Material(const Material& other);
    Material& operator=(const Material& other);

    // A copy with a fresh serial (named "<name> (Instance)").
    std::shared_ptr<Material> Clone() const;

    std::string name;
    Color color = Color::white();           // multiplied with the texture
    std::shared_ptr<Texture> mainTexture;   // nullptr: plain colour
    Vector2 mainTextureOffset{0, 0};        // uv offset, in texture repeats
    Vector2 mainTextureScale{1, 1};         // uv tiling
    RenderMode renderMode = RenderMode::Opaque;  // Transparent: alpha-blended after every opaque batch
    float glossiness = 0.35f;               // 0..1: size and strength of the specular highlight
    float rimLight = 0.25f;                 // 0..1: soft light on silhouettes (reads well on small screens)
    Color emission = Color::black();        // added after lighting
    bool unlit = false;                     // colour × texture only, no light or shadow
    bool receiveShadows = true;

    uint64_t serial() const { return serial_; }

private:
    uint64_t serial_ = 0;
};

}  // namespace engine
