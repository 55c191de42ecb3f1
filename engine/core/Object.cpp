#include "engine/core/Object.h"

namespace engine {

Object::~Object() { ReleaseAnchor(); }

const std::shared_ptr<detail::Anchor>& Object::anchor() const {
    if (!anchor_) {
        anchor_ = std::make_shared<detail::Anchor>();
        anchor_->object = alive_ ? const_cast<Object*>(this) : nullptr;
    }
    return anchor_;
}

void Object::ReleaseAnchor() {
    alive_ = false;
    if (anchor_) anchor_->object = nullptr;
}

}  // namespace engine
