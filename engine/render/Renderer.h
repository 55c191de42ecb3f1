// engine/render/Renderer.h — the base of components that draw something (mesh renderers).
//
// A renderer holds shared materials, one per submesh. `material()` / `GetMaterial(i)` give this
// renderer its own copy of that slot on first access (later accesses return the same copy), so a
// per-object tweak such as a scrolling texture offset never touches other objects; `sharedMaterials`
// is the plain shared list (editing a shared material changes every renderer using it). Enabled
// renderers on active objects are registered with the world's RenderService.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"

namespace engine {

class Renderer : public Behaviour {
public:
    // World-space box around what is drawn; a zero-size box at the object's position when empty.
    virtual Bounds bounds() const = 0;

    std::shared_ptr<Material> sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> m);
    // This renderer's own copy of slot `index` (cloned from the shared one on first access; a new
    // white material when the slot is empty); nullptr for a negative index.
    Material* GetMaterial(int index);
    Material* material() { return GetMaterial(0); }
    // Puts `m` in slot `index` as this renderer's own material (no copy is made on later access).
    void SetMaterial(int index, std::shared_ptr<Material> m);
    // Every slot as own copies (clones the shared ones not yet copied).
    const std::vector<std::shared_ptr<Material>>& materials();

    std::vector<std::shared_ptr<Material>> sharedMaterials;
    bool castShadows = true;
    bool receiveShadows = true;

    // Engine-internal: slot in the RenderService list (-1 when not registered).
    int registryIndex = -1;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<uint64_t> ownCopies_;  // per slot: serial of the material this renderer made or was given
};

}  // namespace engine
