#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Math.h"
#include "platform/object/Component.h"

namespace engine {

enum class Space { World, Self };

// Local pose and place in the hierarchy; the world pose is computed on demand from the parents.
class Transform : public Component {
  GRENADIER_OBJECT(Transform, Component)

 public:
  Vector3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    Touch();
  }
  Quaternion LocalRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& r) {
    localRotation_ = glm::normalize(r);
    Touch();
  }
  Vector3 LocalScale() const { return localScale_; }
  void SetLocalScale(const Vector3& s) {
    localScale_ = s;
    Touch();
  }
  Vector3 LocalEulerAngles() const { return math::EulerAngles(localRotation_); }
  void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(math::Euler(e)); }

  Vector3 Position() const;
  void SetPosition(const Vector3& worldPosition);
  Quaternion Rotation() const;
  void SetRotation(const Quaternion& worldRotation);
  void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
  Vector3 EulerAngles() const { return math::EulerAngles(Rotation()); }
  void SetEulerAngles(const Vector3& e) { SetRotation(math::Euler(e)); }
  Vector3 LossyScale() const;

  Vector3 Forward() const { return Rotation() * math::Forward; }
  Vector3 Right() const { return Rotation() * math::Right; }
  Vector3 Up() const { return Rotation() * math::Up; }
  void SetForward(const Vector3& forward) { SetRotation(math::LookRotation(forward)); }

  Matrix4x4 LocalToWorldMatrix() const;
  Matrix4x4 WorldToLocalMatrix() const;
  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const { return Rotation() * d; }
  Vector3 InverseTransformDirection(const Vector3& d) const { return glm::inverse(Rotation()) * d; }
  Vector3 TransformVector(const Vector3& v) const;

  void Translate(const Vector3& delta, Space space = Space::Self);
  void Rotate(const Vector3& eulerDegrees, Space space = Space::Self);
  void LookAt(const Vector3& worldTarget, const Vector3& worldUp = math::Up);

  Transform* Parent() const {
    GameObject* parent = gameObject().Parent();
    return parent ? &parent->transform() : nullptr;
  }
  // Moves this object under parent (null: to the root of the parent's, or its own, scene). With
  // worldPositionStays the world pose is kept, otherwise the local pose is.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  size_t ChildCount() const;
  Transform& GetChild(size_t index) const;
  // The descendant at a "/"-separated path of names, or null.
  Transform* Find(const std::string& path) const;
  bool IsChildOf(const Transform& ancestor) const;
  size_t GetSiblingIndex() const;
  void SetSiblingIndex(size_t index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(SIZE_MAX); }

  // Taken from one process-wide clock whenever the local pose or the parent changes. The highest
  // stamp along the chain to the root, compared with one noted earlier, tells whether the world pose
  // may have changed since, without computing it.
  std::uint64_t ChangeStamp() const { return changeStamp_; }
  static std::uint64_t ChangeClock() { return changeClock_; }
  // Moves the clock on without touching a Transform: after poses were written around the setters (a
  // clone's fields copied), so nothing derived from poses at the old clock is taken as current.
  static void AdvanceChangeClock() { ++changeClock_; }
  // Every live Transform whose pose, parent or object layer changed since the list was last cleared,
  // each once, in no particular order: what mirrors the tree each step (the physics worlds) visits
  // these and their subtrees instead of every object.
  static const std::vector<Transform*>& Changed() { return changed_; }
  bool InChangedList() const { return changedSlot_ >= 0; }
  static void ClearChanged();

  ~Transform() override;

 private:
  friend class GameObject;
  void CopyPoseFrom(const Transform& other);
  void Touch() {
    changeStamp_ = ++changeClock_;
    NoteChange();
  }
  void NoteChange() {
    if (changedSlot_ >= 0) return;
    changedSlot_ = static_cast<std::int64_t>(changed_.size());
    changed_.push_back(this);
  }

  static inline std::uint64_t changeClock_ = 0;
  static inline std::vector<Transform*> changed_;
  std::uint64_t changeStamp_ = ++changeClock_;
  std::int64_t changedSlot_ = -1;  // its place in changed_, or -1

  Vector3 localPosition_{0.f};
  Quaternion localRotation_ = math::Identity;
  Vector3 localScale_{1.f};
};

}  // namespace engine
