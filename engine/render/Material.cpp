/*
 * Gives each material object its own serial from a process-wide counter, and makes copies carry
 * the look but never the serial. The copy constructor and the assignment list the fields by hand,
 * so a new field must be added to both; Clone() goes through the constructor.
 */
#include "engine/render/Material.h"

#include <atomic>

namespace engine {

namespace {
// Atomic, so materials created on different threads still get distinct serials.
std::atomic<uint64_t> g_nextMaterialSerial{1};
}

Material::Material() : serial_(g_nextMaterialSerial.fetch_add(1)) {}

Material::Material(const Material& other)
    : name(other.name), color(other.color), mainTexture(other.mainTexture),
      mainTextureOffset(other.mainTextureOffset), mainTextureScale(other.mainTextureScale),
      renderMode(other.renderMode), glossiness(other.glossiness), rimLight(other.rimLight),
      emission(other.emission), unlit(other.unlit), receiveShadows(other.receiveShadows),
      serial_(g_nextMaterialSerial.fetch_add(1)) {}

Material& Material::operator=(const Material& other) {
    if (this == &other) return *this;
    uint64_t keep = serial_;  // identity stays with the object; only the look is copied
    name = other.name;
    color = other.color;
    mainTexture = other.mainTexture;
    mainTextureOffset = other.mainTextureOffset;
    mainTextureScale = other.mainTextureScale;
    renderMode = other.renderMode;
    glossiness = other.glossiness;
    rimLight = other.rimLight;
    emission = other.emission;
    unlit = other.unlit;
    receiveShadows = other.receiveShadows;
    serial_ = keep;
    return *this;
}

std::shared_ptr<Material> Material::Clone() const {
    auto copy = std::make_shared<Material>(*this);
    // Cloning a clone keeps the name, so "Rock (Instance)" does not collect a second suffix.
    if (copy->name.find(" (Instance)") == std::string::npos) copy->name += " (Instance)";
    return copy;
}

}  // namespace engine
