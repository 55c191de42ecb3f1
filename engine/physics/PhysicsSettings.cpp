/*
 * Holds the layer names, the symmetric 32x32 layer collision matrix and the JSON reader that
 * changes them. The constructor sets the defaults, and loading then overwrites just the entries
 * that parse, so a failed or partial load leaves usable settings behind. LoadFile reads the whole
 * file and passes it to LoadText, which applies layer names before collision pairs because the
 * pairs may refer to layers by name.
 */
#include "engine/physics/PhysicsSettings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine {

PhysicsSettings::PhysicsSettings() {
    // All bits set means each layer collides with all 32; loading can then clear bits pair by
    // pair.
    collisionMask.fill(0xFFFFFFFFu);
    layerNames[0] = "Default";
    layerNames[1] = "TransparentFX";
    layerNames[2] = "Ignore Raycast";
    layerNames[4] = "Water";
    layerNames[5] = "UI";
}

void PhysicsSettings::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        LogWarning("IgnoreLayerCollision: layers {} and {} must lie in 0..31", a, b);
        return;
    }
    // Both halves of the matrix change together, so LayersCollide(a, b) and LayersCollide(b, a)
    // agree. For layers 8 and 11, bit 11 of entry 8 and bit 8 of entry 11 are cleared. With a == b
    // both lines touch the same bit, which is harmless.
    if (ignore) {
        collisionMask[a] &= ~(1u << b);
        collisionMask[b] &= ~(1u << a);
    } else {
        collisionMask[a] |= 1u << b;
        collisionMask[b] |= 1u << a;
    }
}

// Unnamed layers hold empty strings, so without the empty check a lookup of "" would return the
// first unnamed layer. If two layers share a name, the lower index wins.
int PhysicsSettings::LayerIndex(const std::string& name) const {
    for (int i = 0; i < 32; ++i)
        if (!name.empty() && layerNames[static_cast<size_t>(i)] == name) return i;
    return -1;
}

bool PhysicsSettings::LoadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        LogWarning("physics settings '{}' not found; using defaults", path);
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return LoadText(buffer.str(), path);
}

bool PhysicsSettings::LoadText(const std::string& text, const std::string& source) {
    using nlohmann::json;
    // The false argument turns exceptions off: malformed text gives a discarded value, tested on
    // the next line.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        LogError("physics settings '{}': not a JSON object; using defaults", source);
        return false;
    }
    if (auto it = root.find("gravity"); it != root.end()) {
        if (it->is_array() && it->size() == 3 && (*it)[0].is_number() && (*it)[1].is_number() && (*it)[2].is_number()) {
            gravity = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
        } else {
            LogError("physics settings '{}': \"gravity\" must be [x, y, z] numbers", source);
        }
    }
    if (auto it = root.find("queriesHitTriggers"); it != root.end()) {
        if (it->is_boolean()) queriesHitTriggers = it->get<bool>();
        else LogError("physics settings '{}': \"queriesHitTriggers\" must be true or false", source);
    }
    if (auto it = root.find("layers"); it != root.end()) {
        if (!it->is_object()) {
            LogError("physics settings '{}': \"layers\" must be an object of \"index\": \"name\"", source);
        } else {
            for (auto& [key, value] : it->items()) {
                char* end = nullptr;
                long index = std::strtol(key.c_str(), &end, 10);
                // "8x" stops at 'x' and is refused. An empty key would otherwise parse as 0 and
                // rename layer 0.
                if (key.empty() || *end != '\0' || index < 0 || index > 31) {
                    LogError("physics settings '{}': layers.\"{}\" is not a layer number 0..31", source, key);
                    continue;
                }
                if (!value.is_string()) {
                    LogError("physics settings '{}': layers.\"{}\" must be a name", source, key);
                    continue;
                }
                layerNames[static_cast<size_t>(index)] = value.get<std::string>();
            }
        }
    }
    if (auto it = root.find("ignoreCollisions"); it != root.end()) {
        if (!it->is_array()) {
            LogError("physics settings '{}': \"ignoreCollisions\" must be a list of [layer, layer] pairs", source);
        } else {
            for (size_t i = 0; i < it->size(); ++i) {
                const json& pair = (*it)[i];
                // Starting at -1 makes an element that is neither integer nor string fail the
                // range test, just like an unknown name.
                int layers[2] = {-1, -1};
                bool ok = pair.is_array() && pair.size() == 2;
                for (size_t k = 0; ok && k < 2; ++k) {
                    const json& v = pair[k];
                    if (v.is_number_integer()) layers[k] = v.get<int>();
                    else if (v.is_string()) layers[k] = LayerIndex(v.get<std::string>());
                    ok = layers[k] >= 0 && layers[k] < 32;
                }
                if (!ok) {
                    LogError("physics settings '{}': ignoreCollisions[{}] must be two known layer names or numbers 0..31",
                             source, i);
                    continue;
                }
                IgnoreLayerCollision(layers[0], layers[1], true);
            }
        }
    }
    return true;
}

}  // namespace engine
