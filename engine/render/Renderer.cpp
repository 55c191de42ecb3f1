#include "engine/render/Renderer.h"

#include "engine/core/Reflect.h"
#include "engine/render/RenderAssets.h"
#include "engine/core/World.h"
#include "engine/render/RenderService.h"

namespace engine {

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    return sharedMaterials.empty() ? nullptr : sharedMaterials[0];
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (sharedMaterials.empty()) sharedMaterials.resize(1);
    sharedMaterials[0] = std::move(m);
}

Material* Renderer::GetMaterial(int index) {
    if (index < 0) return nullptr;
    auto slot = static_cast<size_t>(index);
    if (sharedMaterials.size() <= slot) sharedMaterials.resize(slot + 1);
    if (ownCopies_.size() < sharedMaterials.size()) ownCopies_.resize(sharedMaterials.size(), 0);
    std::shared_ptr<Material>& current = sharedMaterials[slot];
    // A slot holds our own copy only while it still points at the material we made; anything assigned
    // since (a shared material from a scene file, an Instantiate copy) is cloned again.
    // (Serials, not addresses: a freed copy's address may come back for an unrelated material.)
    if (!current || current->serial() != ownCopies_[slot]) {
        current = current ? current->Clone() : std::make_shared<Material>();
        ownCopies_[slot] = current->serial();
    }
    return current.get();
}

void Renderer::SetMaterial(int index, std::shared_ptr<Material> m) {
    if (index < 0) return;
    auto slot = static_cast<size_t>(index);
    if (sharedMaterials.size() <= slot) sharedMaterials.resize(slot + 1);
    if (ownCopies_.size() < sharedMaterials.size()) ownCopies_.resize(sharedMaterials.size(), 0);
    ownCopies_[slot] = m ? m->serial() : 0;
    sharedMaterials[slot] = std::move(m);
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    for (size_t i = 0; i < sharedMaterials.size(); ++i) GetMaterial(static_cast<int>(i));
    return sharedMaterials;
}

void Renderer::OnEnable() { RenderService::Of(world()).AddRenderer(*this); }
void Renderer::OnDisable() {
    if (auto* s = world().GetService<RenderService>()) s->RemoveRenderer(*this);
}

FOAM_REFLECT(Renderer, sharedMaterials, castShadows, receiveShadows)

}  // namespace engine
