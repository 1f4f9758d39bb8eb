/*
 * Keeps local values, tree links and cached matrices in step with each other. Setters store a
 * local value and mark matrices stale; LocalMatrix and LocalToWorld rebuild them when next asked.
 * The world setters convert their value to the parent's terms and go through the local setters.
 * Re-parenting also informs the owner, whose active state in the hierarchy may change.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {

namespace {

// Bit for bit: a value equal to the old one but for the sign of a zero still makes a matrix
// with a different sign of zero.
bool SameBits(float a, float b) {
    // A NaN with the same bits counts as unchanged too, where == would drop the matrices on every
    // set.
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

bool SameBits(Vec3 a, Vec3 b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

}  // namespace

void Transform::SetLocalPosition(Vec3 p) {
    // Setting the value already held keeps the matrices here and in the whole subtree.
    if (!SameBits(p, local_position_)) {
        local_position_ = p;
        LocalChanged();
    }
}

void Transform::SetLocalRotation(float degrees) {
    if (!SameBits(degrees, local_rotation_)) {
        local_rotation_ = degrees;
        LocalChanged();
    }
}

void Transform::SetLocalScale(Vec3 s) {
    if (!SameBits(s, local_scale_)) {
        local_scale_ = s;
        LocalChanged();
    }
}

void Transform::LocalChanged() {
    // Only a change of local values clears this flag; re-parenting calls WorldChanged alone, as
    // the local matrix does not depend on the parent.
    local_kept_ = false;
    WorldChanged();
}

void Transform::WorldChanged() {
    if (!world_kept_) {
        return;  // nothing below is kept either
    }
    world_kept_ = false;
    for (Transform* child : children_) {
        child->WorldChanged();
    }
}

Affine2 Transform::LocalMatrix() const {
    if (!local_kept_) {
        local_matrix_ = Affine2::FromTrs(local_position_, local_rotation_, local_scale_);
        local_kept_ = true;
    }
    return local_matrix_;
}

Affine2 Transform::LocalToWorld() const {
    if (!world_kept_) {
        if (parent_ != nullptr) {
            parent_->LocalToWorld();  // kept first, so that forgetting may stop early
        }
        // Multiplied from this transform upwards: the parent's kept world matrix times the
        // local one would round differently.
        Affine2 m = LocalMatrix();
        // For root A, child B and this transform C, m goes from C to B * C to A * (B * C).
        for (const Transform* p = parent_; p != nullptr; p = p->parent_) {
            m = p->LocalMatrix() * m;
        }
        world_matrix_ = m;
        world_kept_ = true;
    }
    return world_matrix_;
}

Vec3 Transform::Position() const {
    // The local position is expressed in the parent's space, so the parent's matrix applies, not
    // this transform's own.
    return parent_ == nullptr ? local_position_ : parent_->TransformPoint(local_position_);
}

void Transform::SetPosition(Vec3 world) {
    SetLocalPosition(parent_ == nullptr ? world : parent_->InverseTransformPoint(world));
}

float Transform::Rotation() const {
    // Angles are summed without wrapping: 350 under a parent at 20 gives 370, not 10.
    float r = local_rotation_;
    for (const Transform* p = parent_; p != nullptr; p = p->parent_) {
        r += p->local_rotation_;
    }
    return r;
}

void Transform::SetRotation(float world_degrees) {
    // A world angle of 90 under a parent at 30 is stored as 60.
    SetLocalRotation(world_degrees - (parent_ == nullptr ? 0.0f : parent_->Rotation()));
}

Vec3 Transform::LossyScale() const {
    Vec3 s = local_scale_;
    for (const Transform* p = parent_; p != nullptr; p = p->parent_) {
        s = {s.x * p->local_scale_.x, s.y * p->local_scale_.y, s.z * p->local_scale_.z};
    }
    return s;
}

static Vec3 Divide(Vec3 a, Vec3 b) {
    // With a parent scale of zero the world scale on that axis is zero whatever is stored, so 0 is
    // kept instead of an infinity or NaN.
    auto div = [](float x, float y) { return y == 0 ? 0.0f : x / y; };
    return {div(a.x, b.x), div(a.y, b.y), div(a.z, b.z)};
}

void Transform::SetParent(Transform* parent, bool keep_world) {
    if (parent == parent_) {
        return;
    }
    // A cycle would make the loops that walk up parent_ run for ever, so it is refused before
    // anything is changed.
    if (parent != nullptr && (parent == this || parent->IsChildOf(*this))) {
        Log::Write("SetParent refused: " + owner_.Name() + " cannot become a child of itself");
        return;
    }
    // These depend on the old parent and must be read before Detach.
    const bool was_active = owner_.ActiveInHierarchy();
    const Vec3 world_position = Position();
    const float world_rotation = Rotation();
    const Vec3 world_scale = LossyScale();
    Detach();
    parent_ = parent;
    if (parent_ != nullptr) {
        parent_->children_.push_back(this);
    }
    // Detach forgets the world matrices only when there was a parent to leave, so a root that
    // gains one relies on this call.
    WorldChanged();
    owner_.ForgetActiveInHierarchy();
    if (keep_world) {
        SetPosition(world_position);
        SetRotation(world_rotation);
        // A world scale of 6 under a parent with scale 2 is stored as 3.
        SetLocalScale(parent_ == nullptr ? world_scale
                                         : Divide(world_scale, parent_->LossyScale()));
    }
    // Comes last, with the state from before the move, so that the owner compares against the
    // finished hierarchy and transform.
    owner_.HierarchyActiveChanged(was_active);
}

void Transform::Detach() {
    if (parent_ != nullptr) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        parent_ = nullptr;
        WorldChanged();
        owner_.ForgetActiveInHierarchy();
    }
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) {
        return nullptr;
    }
    return children_[static_cast<size_t>(index)];
}

int Transform::SiblingIndex() const {
    if (parent_ == nullptr) {
        return 0;
    }
    const auto& siblings = parent_->children_;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (parent_ == nullptr) {
        return;
    }
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    // Measured after this transform was taken out, so size is the last place: among three siblings
    // it is 2, and both -1 and 3 end up there.
    const int size = static_cast<int>(siblings.size());
    const int at = index < 0 || index > size ? size : index;
    siblings.insert(siblings.begin() + at, this);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    // Starts at the parent, so a transform is not its own child; SetParent tests that case
    // separately.
    for (const Transform* p = parent_; p != nullptr; p = p->parent_) {
        if (p == &ancestor) {
            return true;
        }
    }
    return false;
}

Transform* Transform::Find(std::string_view path) const {
    const size_t slash = path.find('/');
    // Without a slash the count is npos, and head becomes the whole path.
    const std::string_view head = path.substr(0, slash);
    for (Transform* child : children_) {
        if (child->owner_.Name() == head) {
            if (slash == std::string_view::npos) {
                return child;
            }
            // A failed search moves on to the next sibling of the same name, so "A/B" finds a B
            // under the second A when the first has none.
            if (Transform* found = child->Find(path.substr(slash + 1))) {
                return found;
            }
        }
    }
    return nullptr;
}

}  // namespace engine
