#include "platform/object/Transform.h"

#include <algorithm>

#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"

namespace engine {

GRENADIER_REFLECT(Transform) {
  type.Field("localPosition", &Transform::localPosition_)
      .Field("localRotation", &Transform::localRotation_)
      .Field("localScale", &Transform::localScale_);
}

namespace {
using Owned = std::vector<std::unique_ptr<GameObject>>;
}

Vector3 Transform::Position() const {
  const Transform* parent = Parent();
  return parent ? parent->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(const Vector3& p) {
  const Transform* parent = Parent();
  localPosition_ = parent ? parent->InverseTransformPoint(p) : p;
  Touch();
}

Quaternion Transform::Rotation() const {
  const Transform* parent = Parent();
  return parent ? parent->Rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(const Quaternion& r) {
  const Transform* parent = Parent();
  localRotation_ = glm::normalize(parent ? glm::inverse(parent->Rotation()) * r : r);
  Touch();
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
  SetPosition(position);
  SetRotation(rotation);
}

Vector3 Transform::LossyScale() const {
  const Transform* parent = Parent();
  return parent ? parent->LossyScale() * localScale_ : localScale_;
}

Matrix4x4 Transform::LocalToWorldMatrix() const {
  const Matrix4x4 local = math::TRS(localPosition_, localRotation_, localScale_);
  const Transform* parent = Parent();
  return parent ? parent->LocalToWorldMatrix() * local : local;
}

Matrix4x4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

Vector3 Transform::TransformPoint(const Vector3& p) const { return Vector3(LocalToWorldMatrix() * Vector4(p, 1.f)); }

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return Vector3(WorldToLocalMatrix() * Vector4(p, 1.f));
}

Vector3 Transform::TransformVector(const Vector3& v) const { return Vector3(LocalToWorldMatrix() * Vector4(v, 0.f)); }

void Transform::Translate(const Vector3& delta, Space space) {
  SetPosition(Position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vector3& euler, Space space) {
  const Quaternion q = math::Euler(euler);
  if (space == Space::Self) SetLocalRotation(localRotation_ * q);
  else SetRotation(q * Rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& up) {
  const Vector3 direction = target - Position();
  if (glm::length(direction) > math::Epsilon) SetRotation(math::LookRotation(direction, up));
}

Transform* Transform::Parent() const {
  GameObject* parent = gameObject().Parent();
  return parent ? &parent->transform() : nullptr;
}

size_t Transform::ChildCount() const { return gameObject().ChildCount(); }

Transform& Transform::GetChild(size_t index) const { return gameObject().Child(index).transform(); }

Transform* Transform::Find(const std::string& path) const {
  const GameObject* current = &gameObject();
  size_t start = 0;
  while (current && start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    current = current->FindChild(name);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return current ? &current->transform() : nullptr;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const GameObject* o = &gameObject(); o; o = o->Parent())
    if (o == &ancestor.gameObject()) return true;
  return false;
}

size_t Transform::GetSiblingIndex() const {
  GameObject& self = gameObject();
  const Owned& list = self.parent_ ? self.parent_->children_ : self.scene_->roots_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == &self) return i;
  return 0;
}

void Transform::SetSiblingIndex(size_t index) {
  GameObject& self = gameObject();
  Owned& list = self.parent_ ? self.parent_->children_ : self.scene_->roots_;
  const size_t from = GetSiblingIndex();
  std::unique_ptr<GameObject> moved = std::move(list[from]);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(index, list.size())), std::move(moved));
}

static void SetSceneRecursive(GameObject& object, Scene* scene, void (*set)(GameObject&, Scene*)) {
  set(object, scene);
  for (size_t i = 0; i < object.ChildCount(); ++i) SetSceneRecursive(object.Child(i), scene, set);
}

void Transform::SetParent(Transform* parentTransform, bool worldPositionStays) {
  GameObject& self = gameObject();
  GameObject* newParent = parentTransform ? &parentTransform->gameObject() : nullptr;
  if (newParent == self.parent_) return;
  if (newParent && parentTransform->IsChildOf(*this)) return;  // would make a cycle

  const Vector3 position = Position();
  const Quaternion rotation = Rotation();
  const Vector3 scale = LossyScale();

  Owned& from = self.parent_ ? self.parent_->children_ : self.scene_->roots_;
  const size_t index = GetSiblingIndex();
  std::unique_ptr<GameObject> owned = std::move(from[index]);
  from.erase(from.begin() + static_cast<std::ptrdiff_t>(index));

  Scene* scene = newParent ? newParent->scene_ : self.scene_;
  (newParent ? newParent->children_ : scene->roots_).push_back(std::move(owned));
  self.parent_ = newParent;
  Touch();
  if (scene != self.scene_)
    SetSceneRecursive(self, scene, [](GameObject& o, Scene* s) { o.scene_ = s; });

  if (worldPositionStays) {
    SetPosition(position);
    SetRotation(rotation);
    const Vector3 parentScale = newParent ? newParent->transform().LossyScale() : Vector3(1.f);
    localScale_ = glm::all(glm::greaterThan(glm::abs(parentScale), Vector3(1e-6f))) ? scale / parentScale : scale;
  }
  self.RefreshActivation();
}

void Transform::CopyPoseFrom(const Transform& other) {
  localPosition_ = other.localPosition_;
  localRotation_ = other.localRotation_;
  localScale_ = other.localScale_;
  Touch();
}

}  // namespace engine
