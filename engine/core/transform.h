#pragma once

#include <string_view>
#include <vector>

#include "engine/core/affine.h"
#include "engine/core/math.h"

namespace engine {

class GameObject;

// Where a scene object is: position, rotation about z (degrees, counter-clockwise) and scale,
// relative to its parent, plus the ordered list of its children. Every scene object owns
// exactly one. Children are drawn and searched in list order.
//
// The local and world matrices are kept until a setter or a re-parenting here or above
// changes them; a kept world matrix always has kept ones above it, so forgetting stops at the
// first transform that has nothing kept.
class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& GetGameObject() const { return owner_; }

    Vec3 LocalPosition() const { return local_position_; }
    void SetLocalPosition(Vec3 p);
    float LocalRotation() const { return local_rotation_; }
    void SetLocalRotation(float degrees);
    Vec3 LocalScale() const { return local_scale_; }
    void SetLocalScale(Vec3 s);

    Vec3 Position() const;
    void SetPosition(Vec3 world);
    float Rotation() const;
    void SetRotation(float world_degrees);
    // Product of the scales up the chain (exact without rotated non-uniform parents).
    Vec3 LossyScale() const;
    void Translate(Vec3 world_delta) { SetPosition(Position() + world_delta); }
    void Rotate(float degrees) { SetLocalRotation(local_rotation_ + degrees); }

    Affine2 LocalMatrix() const;
    Affine2 LocalToWorld() const;
    Affine2 WorldToLocal() const { return LocalToWorld().Inverse(); }
    Vec3 TransformPoint(Vec3 local) const { return LocalToWorld().Apply(local); }
    Vec3 InverseTransformPoint(Vec3 world) const { return WorldToLocal().Apply(world); }

    Transform* Parent() const { return parent_; }
    // Re-parents (null: a root). With keep_world the world position, rotation and scale stay;
    // otherwise the local values stay. A parent inside this object's own subtree is refused.
    void SetParent(Transform* parent, bool keep_world = true);
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return children_; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(-1); }
    bool IsChildOf(const Transform& ancestor) const;
    // A descendant by name path ("Panel/Text"), searching direct children at each step.
    Transform* Find(std::string_view path) const;

  private:
    friend class Scene;
    void Detach();
    void LocalChanged();
    // Forgets the world matrices of this transform and of everything below it.
    void WorldChanged();

    GameObject& owner_;
    Vec3 local_position_;
    float local_rotation_ = 0;
    Vec3 local_scale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable Affine2 local_matrix_;
    mutable Affine2 world_matrix_;
    mutable bool local_kept_ = false;
    mutable bool world_kept_ = false;
};

}  // namespace engine
