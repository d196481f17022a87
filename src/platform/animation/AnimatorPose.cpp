// Pose writing as AnimatorPose.h lays it out: sample, blend, write driven channels, release the rest.
#include "platform/animation/AnimatorPose.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/AnimationClip.h"
#include "platform/object/Transform.h"

namespace engine {

namespace {
// One bit per channel, so a mask can hold any combination: 3 is position and rotation.
constexpr int kPosition = 1, kRotation = 2, kScale = 4;
}  // namespace

// Looks a bone up once per path and remembers its rest pose as found, before this class has
// written to it. If the transform has since gone, the path is searched again and the rest pose
// taken anew. Poses keep pointers to the returned Bone, so entries of bones_ must stay in place
// when others are added.
AnimatorPose::Bone* AnimatorPose::FindBone(Transform& root, const std::string& path,
                                           std::vector<std::string>& missingBones) {
  auto it = bones_.find(path);
  if (it != bones_.end() && it->second.transform) return &it->second;
  Transform* t = path.empty() ? &root : root.Find(path);
  if (!t) {
    // A miss is not remembered, so a child created later is found at the next sample.
    missingBones.push_back(path);
    return nullptr;
  }
  Bone& bone = bones_[path];
  bone.transform = t;
  bone.restPosition = t->LocalPosition();
  bone.restEuler = t->LocalEulerAngles();
  bone.restScale = t->LocalScale();
  bone.writtenMask = 0;
  return &bone;
}

void AnimatorPose::Sample(Transform& root, const AnimatorStateMachine::Sample& sample, std::vector<BonePose>& out,
                          std::vector<std::string>& missingBones) {
  const AnimationClip* clip = sample.clip;
  if (!clip) return;
  const double time = sample.time;
  const float length = std::max(clip->length, 0.f);
  // Looping wraps into the clip: with length 2, time 5.5 gives 5.5 - 2 * 2 = 1.5, and time -0.5
  // also gives 1.5 because floor rounds down. Without loop, 5.5 is held at 2. A zero length is
  // caught first, as it would be a divisor.
  const float clipTime = length <= 0.f ? 0.f
                         : clip->loop ? static_cast<float>(time - std::floor(time / length) * length)
                                      : static_cast<float>(std::clamp(time, 0.0, static_cast<double>(length)));
  // At most a pose per curve: a new animator grows its list once, not by doubling through it.
  if (out.capacity() < clip->curves.size()) out.reserve(clip->curves.size());
  for (const AnimationClipCurve& channel : clip->curves) {
    Bone* bone = FindBone(root, channel.path, missingBones);
    if (!bone) continue;
    auto pose = std::find_if(out.begin(), out.end(), [&](const BonePose& p) { return p.bone == bone; });
    if (pose == out.end()) {
      // Starts from the rest pose, so a clip with a curve for y alone leaves x and z at rest.
      out.push_back({bone, bone->restPosition, bone->restEuler, bone->restScale, 0});
      // push_back may move the list, so the iterator is taken again.
      pose = out.end() - 1;
    }
    const float value = channel.curve.Evaluate(clipTime);
    // Relies on the property values running in threes: position, Euler angles, scale, each as x,
    // y, z. Value 4 is group 1, axis 1: the y angle.
    const int axis = static_cast<int>(channel.property) % 3;
    switch (static_cast<int>(channel.property) / 3) {
      case 0: pose->position[axis] = value; pose->mask |= kPosition; break;
      case 1: pose->euler[axis] = value; pose->mask |= kRotation; break;
      default: pose->scale[axis] = value; pose->mask |= kScale; break;
    }
  }
}

void AnimatorPose::Write(Transform& root, const AnimatorStateMachine& machine,
                         std::vector<std::string>& missingBones) {
  poseA_.clear();
  poseB_.clear();
  Sample(root, machine.CurrentSample(), poseA_, missingBones);
  const bool fading = machine.IsFading();
  float w = 0.f;
  if (fading) {
    Sample(root, machine.NextSample(), poseB_, missingBones);
    w = machine.FadeWeight();
    // Apply walks poseA_ only. Bones that just the next state drives join it at rest with an empty
    // mask, so they fade in from rest.
    for (const BonePose& b : poseB_)
      if (std::none_of(poseA_.begin(), poseA_.end(), [&](const BonePose& a) { return a.bone == b.bone; }))
        poseA_.push_back({b.bone, b.bone->restPosition, b.bone->restEuler, b.bone->restScale, 0});
  }
  // Must come before Apply, which sets the mask only for bones in poseA_. The others stay at 0 and
  // are released below.
  for (auto& [path, bone] : bones_) bone.pendingMask = 0;
  Apply(fading, w);
  ReleaseUndriven();
}

void AnimatorPose::Apply(bool fading, float w) {
  for (BonePose& a : poseA_) {
    Quaternion rotation = math::Euler(a.euler);
    int driven = a.mask;
    if (fading) {
      // A bone the next state does not drive fades towards its rest pose.
      const auto b = std::find_if(poseB_.begin(), poseB_.end(), [&](const BonePose& p) { return p.bone == a.bone; });
      const Vector3 position = b != poseB_.end() ? b->position : a.bone->restPosition;
      const Vector3 euler = b != poseB_.end() ? b->euler : a.bone->restEuler;
      const Vector3 scale = b != poseB_.end() ? b->scale : a.bone->restScale;
      a.position = math::Lerp(a.position, position, w);
      a.scale = math::Lerp(a.scale, scale, w);
      rotation = math::Slerp(rotation, math::Euler(euler), w);
      const int mask = b != poseB_.end() ? b->mask : 0;
      // At the end of the fade the source's channels are written at rest and handed back.
      driven = w >= 1.f ? mask : a.mask | mask;
      // The written mask covers both states while driven may be smaller. If the source drives
      // position (1) and the destination rotation (2), a weight of 1 writes both (3) but keeps
      // only 2 as driven.
      a.mask |= mask;
    }
    Transform* t = a.bone->transform.Get();
    if (!t) continue;
    if (a.mask & kPosition) t->SetLocalPosition(a.position);
    if (a.mask & kRotation) t->SetLocalRotation(rotation);
    if (a.mask & kScale) t->SetLocalScale(a.scale);
    a.bone->pendingMask = driven;
  }
}

// Puts back channels driven at the last write but not at this one: written 3 and pending 2 release
// 1, the position. This happens once, since writtenMask then drops the bit, and afterwards other
// code can move that channel without being overwritten.
void AnimatorPose::ReleaseUndriven() {
  for (auto& [path, bone] : bones_) {
    Transform* t = bone.transform.Get();
    const int released = bone.writtenMask & ~bone.pendingMask;
    if (t && (released & kPosition)) t->SetLocalPosition(bone.restPosition);
    if (t && (released & kRotation)) t->SetLocalEulerAngles(bone.restEuler);
    if (t && (released & kScale)) t->SetLocalScale(bone.restScale);
    bone.writtenMask = bone.pendingMask;
  }
}

}  // namespace engine
