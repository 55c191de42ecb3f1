/*
 * Looks up the world's store and adds one when absent.
 */
#include "engine/storage/PlayerPrefs.h"

#include "engine/platform/Application.h"

namespace engine {

PlayerPrefs& PlayerPrefs::Of(World& world) {
    if (auto* prefs = world.GetService<PlayerPrefs>()) return *prefs;
    // The path is read only on creation; changing it later doesn't move the store.
    return world.AddService(std::make_unique<PlayerPrefs>(Application::Of(world).persistentDataPath()));
}

}  // namespace engine
