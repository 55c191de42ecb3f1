/*
 * Keeps a tree of transforms whose local values are the source and whose world matrix and rotation
 * are a cache. Setters change local values and call MarkDirty, which flags the whole subtree and
 * moves its change counters; world setters first convert into the parent's space. Reads of world
 * position, rotation and matrix go through UpdateWorld, which refreshes stale ancestors first.
 * This rests on one rule: everything below a dirty transform is dirty too, so a clean one can
 * return at once.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

// Takes the first child with a matching name at each level and does not back up: if two children
// are named "a" and only the second has "b", "a/b" gives nullptr. Empty segments are skipped, and
// an empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* c : current->children_)
            if (c->gameObject().name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        current = next;
    }
    return const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // IsChildOf counts the transform itself, so this also refuses making it its own parent; either
    // case would form a loop that root() and the other parent walks never leave.
    if (newParent && newParent->IsChildOf(*this)) {
        LogError("Transform::SetParent: '{}' cannot become a child of its own descendant '{}'", gameObject().name(),
                 newParent->gameObject().name());
        return;
    }
    Vector3 worldPos;
    Quaternion worldRot;
    Vector3 worldScale;
    // Read before detaching, because these values depend on the old parent chain.
    if (worldPositionStays) {
        worldPos = position();
        worldRot = rotation();
        worldScale = lossyScale();
    }
    Transform* oldParent = parent_;
    DetachFromParent();
    parent_ = newParent;
    if (newParent) newParent->children_.push_back(this);
    if (worldPositionStays) {
        if (newParent) {
            // With an unrotated parent at x = 10 and scale 2, world x = 14 becomes local 2 and
            // world scale 1 becomes 0.5.
            localPosition_ = newParent->InverseTransformPoint(worldPos);
            localRotation_ = Quaternion::Normalize(Quaternion::Inverse(newParent->rotation()) * worldRot);
            Vector3 ps = newParent->lossyScale();
            localScale_ = {ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                           ps.z != 0 ? worldScale.z / ps.z : 0};
        } else {
            localPosition_ = worldPos;
            localRotation_ = worldRot;
            localScale_ = worldScale;
        }
    }
    MarkDirty();
    world().OnParentChanged(gameObject(), oldParent);
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) {
        Scene* s = gameObject().scene();
        if (!s) return 0;
        // An object that is not found among the scene's roots gets 0, the same as the first root.
        auto roots = s->GetRootGameObjects();
        for (size_t i = 0; i < roots.size(); ++i)
            if (roots[i] == &gameObject()) return static_cast<int>(i);
        return 0;
    }
    auto& siblings = parent_->children_;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;  // root order is creation order
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    // The list is one shorter after the erase, so the index is the final position: moving A to 1
    // in A, B, C gives B, A, C. SetAsLastSibling passes the full size and relies on this clamp.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(Quaternion q) {
    localRotation_ = Quaternion::Normalize(q);
    MarkDirty();
}
void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    MarkDirty();
}

Transform::~Transform() {
    // Clears the slot instead of erasing it, since erasing would shift the indices that later
    // transforms hold. Code that walks the list must expect null entries.
    if (physicsSlot_ >= 0) world().physicsChanges_[static_cast<size_t>(physicsSlot_)] = nullptr;
}

void Transform::QueuePhysicsChange() {
    auto& list = world().physicsChanges_;
    physicsSlot_ = static_cast<int32_t>(list.size());
    list.push_back(this);
}

void Transform::MarkDirty() {
    ++changeCount_;
    // Comes before the dirty test, so a transform whose cache is already stale is still listed for
    // physics.
    NotePhysicsChange();
    if (dirty_) {
        // Descendants are already dirty, but their change counters must still move.
        for (Transform* c : children_) c->MarkDirty();
        return;
    }
    dirty_ = true;
    for (Transform* c : children_) c->MarkDirty();
}

void Transform::UpdateWorld() const {
    if (!dirty_) return;
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
        parent_->UpdateWorld();
        localToWorld_ = parent_->localToWorld_ * local;
        worldRotation_ = Quaternion::Normalize(parent_->worldRotation_ * localRotation_);
    } else {
        localToWorld_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    UpdateWorld();
    return localToWorld_;
}

Vector3 Transform::position() const {
    UpdateWorld();
    return {localToWorld_.m[3][0], localToWorld_.m[3][1], localToWorld_.m[3][2]};
}

Quaternion Transform::rotation() const {
    UpdateWorld();
    return worldRotation_;
}

// Multiplies local scales axis by axis and ignores rotations between levels; scales 2 and 3 give
// 6. The result is not cached, so each call walks up to the root.
Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (Transform* p = parent_; p; p = p->parent_) s = Vector3::Scale(s, p->localScale_);
    return s;
}

void Transform::SetPosition(Vector3 p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quaternion q) {
    SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}

// Writes the fields directly so the subtree is marked once, where SetPosition followed by
// SetRotation would mark it twice.
void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    if (parent_) {
        localPosition_ = parent_->InverseTransformPoint(p);
        localRotation_ = Quaternion::Normalize(Quaternion::Inverse(parent_->rotation()) * q);
    } else {
        localPosition_ = p;
        localRotation_ = Quaternion::Normalize(q);
    }
    MarkDirty();
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
    // Without shear (the usual case) the inverse is cheap: undo translation, rotation, then scale.
    Vector3 local = Quaternion::Inverse(rotation()) * (p - position());
    // An axis scaled to 0 has lost its coordinate, so it yields 0 instead of a division by zero.
    Vector3 s = lossyScale();
    return {s.x != 0 ? local.x / s.x : 0, s.y != 0 ? local.y / s.y : 0, s.z != 0 ? local.z / s.z : 0};
}

void Transform::Translate(Vector3 delta, bool relativeToSelf) {
    // TransformDirection applies rotation only, so delta is in world units whatever the scale.
    SetPosition(position() + (relativeToSelf ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vector3 eulers, bool relativeToSelf) {
    Quaternion r = Quaternion::Euler(eulers);
    // Multiplying on the right turns about the transform's own axes, on the left about the
    // world's.
    if (relativeToSelf) SetLocalRotation(localRotation_ * r);
    else SetRotation(r * rotation());
}

void Transform::Rotate(Vector3 axis, float degrees, bool relativeToSelf) {
    Quaternion r = Quaternion::AngleAxis(degrees, axis);
    if (relativeToSelf) SetLocalRotation(localRotation_ * r);
    else SetRotation(r * rotation());
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) {
    Vector3 d = worldPosition - position();
    // Closer than 1e-6 units there is no usable direction, so the rotation stays as it is.
    if (d.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(d, worldUp));
}

}  // namespace engine

#include "engine/core/Reflect.h"
FOAM_REFLECT(engine::Transform)
