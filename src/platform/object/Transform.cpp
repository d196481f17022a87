/*
 * Stores each pose relative to the parent and works out world values on demand by walking the
 * hierarchy, so deeper objects cost more to query. World setters do the reverse, turning the
 * request into local values through the parent's current pose. Reparenting moves ownership between
 * child lists, updates the parent and scene links, restores the world pose if asked, and only then
 * refreshes activation. Transforms also sit in a shared changed list, where each remembers its own
 * slot.
 */
#include "platform/object/Transform.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"

namespace engine {

GRENADIER_REFLECT(Transform) {
  type.Field("localPosition", &Transform::localPosition_)
      .Field("localRotation", &Transform::localRotation_)
      .Field("localScale", &Transform::localScale_);
}

namespace {
// Calls f on each transform from the root of t's hierarchy down to t, without recursion. The world pose
// composes in that order, so results match a parent-first evaluation exactly.
template <class F>
void FromRootDown(const Transform& t, F f) {
  // Up to 32 levels stay on the stack. The 33rd transform finds deep empty, copies the 32 pointers
  // over and appends itself, so an index means the same level in either store.
  const Transform* inline_[32];
  std::vector<const Transform*> deep;
  size_t count = 0;
  for (const Transform* p = &t; p; p = p->Parent()) {
    if (count < 32) inline_[count] = p;
    else {
      if (deep.empty()) deep.assign(inline_, inline_ + 32);
      deep.push_back(p);
    }
    ++count;
  }
  for (size_t i = count; i-- > 0;) f(*(deep.empty() ? inline_[i] : deep[i]));
}
}  // namespace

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
  if (!parent) return localRotation_;
  Quaternion q = math::Identity;
  bool first = true;
  FromRootDown(*this, [&](const Transform& t) {
    // The root's rotation seeds the product and each child multiplies on the right, giving root *
    // ... * this.
    q = first ? t.localRotation_ : q * t.localRotation_;
    first = false;
  });
  return q;
}

void Transform::SetRotation(const Quaternion& r) {
  const Transform* parent = Parent();
  // Solves parent * local = r for local: under a parent turned 90 degrees about Y, a request for
  // 120 about Y stores 30. Normalising keeps rounding errors from building up over repeated
  // writes.
  localRotation_ = glm::normalize(parent ? glm::inverse(parent->Rotation()) * r : r);
  Touch();
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
  SetPosition(position);
  SetRotation(rotation);
}

Vector3 Transform::LossyScale() const {
  if (!Parent()) return localScale_;
  Vector3 scale(1.f);
  bool first = true;
  FromRootDown(*this, [&](const Transform& t) {
    // A plain product per axis, (2,1,1) over (3,1,1) giving (6,1,1). Rotations between levels are
    // ignored, so under a rotated, unevenly scaled parent this only approximates the matrix.
    scale = first ? t.localScale_ : scale * t.localScale_;
    first = false;
  });
  return scale;
}

Matrix4x4 Transform::LocalToWorldMatrix() const {
  if (!Parent()) return math::TRS(localPosition_, localRotation_, localScale_);
  Matrix4x4 m(1.f);
  bool first = true;
  FromRootDown(*this, [&](const Transform& t) {
    const Matrix4x4 local = math::TRS(t.localPosition_, t.localRotation_, t.localScale_);
    m = first ? local : m * local;
    first = false;
  });
  return m;
}

// Needs a nonzero scale on every axis up to the root; a zero anywhere leaves the matrix without an
// inverse.
Matrix4x4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

Vector3 Transform::TransformPoint(const Vector3& p) const { return Vector3(LocalToWorldMatrix() * Vector4(p, 1.f)); }

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return Vector3(WorldToLocalMatrix() * Vector4(p, 1.f));
}

// With w = 0 the translation drops out, while rotation and scale still apply.
Vector3 Transform::TransformVector(const Vector3& v) const { return Vector3(LocalToWorldMatrix() * Vector4(v, 0.f)); }

void Transform::Translate(const Vector3& delta, Space space) {
  SetPosition(Position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vector3& euler, Space space) {
  const Quaternion q = math::Euler(euler);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == Space::Self) SetLocalRotation(localRotation_ * q);
  else SetRotation(q * Rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& up) {
  const Vector3 direction = target - Position();
  // A target at the object's own position gives no direction, so the rotation is left as it is.
  if (glm::length(direction) > math::Epsilon) SetRotation(math::LookRotation(direction, up));
}

size_t Transform::ChildCount() const { return gameObject().ChildCount(); }

Transform& Transform::GetChild(size_t index) const { return gameObject().Child(index).transform(); }

Transform* Transform::Find(const std::string& path) const {
  const GameObject* current = &gameObject();
  size_t start = 0;
  // For "A/B" the first round looks up "A" and moves start to 2; the second finds no slash, looks
  // up "B" and stops. A missing name makes current null, which ends the walk with null.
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
  // Starts at the object itself, so a transform counts as its own child; SetParent relies on this
  // to refuse parenting an object to itself.
  for (const GameObject* o = &gameObject(); o; o = o->Parent())
    if (o == &ancestor.gameObject()) return true;
  return false;
}

size_t Transform::GetSiblingIndex() const {
  GameObject& self = gameObject();
  const ChildList& list = self.parent_ ? self.parent_->children_ : self.scene_->roots_;
  const size_t index = list.IndexOf(self);
  return index == list.size() ? 0 : index;
}

void Transform::SetSiblingIndex(size_t index) {
  GameObject& self = gameObject();
  ChildList& list = self.parent_ ? self.parent_->children_ : self.scene_->roots_;
  // The object is taken out first, so index refers to the list without it: moving A in A, B, C, it
  // counts within B, C.
  std::unique_ptr<GameObject> moved = list.Take(self);
  if (moved) list.Insert(index, std::move(moved));
}

void Transform::SetParent(Transform* parentTransform, bool worldPositionStays) {
  GameObject& self = gameObject();
  GameObject* newParent = parentTransform ? &parentTransform->gameObject() : nullptr;
  if (newParent == self.parent_) return;
  if (newParent && parentTransform->IsChildOf(*this)) return;  // would make a cycle
  // A dying tree is fixed: nothing joins it and nothing leaves it half-destroyed, so it dies whole.
  if (self.destroyPending_ || (newParent && newParent->destroyPending_)) {
    const GameObject& dying = self.destroyPending_ ? self : *newParent;
    runtime().log().LogError(fmt::format("\"{}\" cannot move {}: \"{}\" is being destroyed", self.Name(),
                                         newParent ? "under \"" + newParent->Name() + "\"" : "to the scene root",
                                         dying.Name()));
    return;
  }
  // Templates are dormant: a live object under one would be carried by its clones, and a template part
  // under a live object would wake. Both are refused.
  if (newParent && newParent->IsDormant() != self.IsDormant()) {
    runtime().log().LogError(fmt::format("\"{}\" cannot move under \"{}\": only one of them belongs to a template",
                                         self.Name(), newParent->Name()));
    return;
  }

  // Read before the links change, since these getters go through the current parent.
  const Vector3 position = worldPositionStays ? Position() : Vector3(0.f);
  const Quaternion rotation = worldPositionStays ? Rotation() : math::Identity;
  const Vector3 scale = worldPositionStays ? LossyScale() : Vector3(1.f);

  ChildList& from = self.parent_ ? self.parent_->children_ : self.scene_->roots_;
  // From here until the push_back, owned is the sole owner of the subtree. A null result means the
  // list did not hold it, and nothing has changed yet.
  std::unique_ptr<GameObject> owned = from.Take(self);
  if (!owned) return;

  Scene* scene = newParent ? newParent->scene_ : self.scene_;
  (newParent ? newParent->children_ : scene->roots_).push_back(std::move(owned));
  self.parent_ = newParent;
  Touch();
  // Inactive descendants are included, so the whole subtree names the new scene.
  if (scene != self.scene_) self.VisitTree(true, [scene](const GameObject& o) {
      const_cast<GameObject&>(o).scene_ = scene;
      return false;
    });

  if (worldPositionStays) {
    // parent_ is already the new one, so both setters convert against it.
    SetPosition(position);
    SetRotation(rotation);
    const Vector3 parentScale = newParent ? newParent->transform().LossyScale() : Vector3(1.f);
    // A world scale of 6 under a parent scale of 2 becomes 3 locally. If any parent axis is 1e-6
    // or smaller in size, no axis is divided and the world scale is stored as it is.
    localScale_ = glm::all(glm::greaterThan(glm::abs(parentScale), Vector3(1e-6f))) ? scale / parentScale : scale;
  }
  // Comes last because it runs enable and disable hooks, which should see the final parent, scene
  // and pose.
  self.RefreshActivation();
}

Transform::~Transform() {
  // The last entry takes its place, so the list never holds more than the live Transforms.
  if (changedSlot_ < 0) return;
  Transform* last = changed_.back();
  changed_[static_cast<size_t>(changedSlot_)] = last;
  // The moved entry must learn its new slot. With A, B, C listed, destroying A puts C in slot 0
  // and leaves C, B; if this transform is itself the last, it overwrites itself and is popped.
  last->changedSlot_ = changedSlot_;
  changed_.pop_back();
}

void Transform::ClearChanged() {
  // -1 means not listed. Without the reset, a later destructor would index the emptied list.
  for (Transform* t : changed_) t->changedSlot_ = -1;
  changed_.clear();
}

// Copies local values only, so the world poses agree only where the parents' do.
void Transform::CopyPoseFrom(const Transform& other) {
  localPosition_ = other.localPosition_;
  localRotation_ = other.localRotation_;
  localScale_ = other.localScale_;
  Touch();
}

}  // namespace engine
