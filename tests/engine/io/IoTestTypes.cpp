/*
 * Registers the io tests' components for reflection, and a loader that reads an IoClip from a text
 * file.
 */
#include "tests/engine/io/IoTestTypes.h"

#include <filesystem>
#include <fstream>

FOAM_REFLECT(IoCollider, size, isTrigger)
FOAM_REFLECT(IoStats, count, speed, flag, label, mode, offset, tint, mask, weights, clip, target, aim, other, collider,
             targets, ammo, self)

FOAM_REFLECT(IoButton, onClick)
FOAM_METHODS(IoButton, Click)

void RegisterIoClipLoader() {
    engine::RegisterAssetLoader(typeid(IoClip), [](engine::World&, const std::string& fullPath, std::string& error) {
        // The path arrives without its extension. Only the first line becomes the clip's text; a
        // missing file gives null and an error.
        std::ifstream in(fullPath + ".txt");
        if (!in) {
            error = "no such clip";
            return std::shared_ptr<void>();
        }
        auto clip = std::make_shared<IoClip>();
        std::getline(in, clip->text);
        return std::static_pointer_cast<void>(clip);
    });
}
