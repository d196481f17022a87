#pragma once

// Writes an Animator's pose to its bones: samples the clip of the playing state (and of the state
// faded to), blends them by the fade weight, and writes only the channels the clips drive. A bone is
// found by its path under the animator's object once and remembered with its rest pose; a channel
// that the last pose drove and this one does not goes back to rest, so a state that stops animating a
// bone hands it back as it found it.

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/animation/AnimatorStateMachine.h"
#include "platform/math/Math.h"
#include "platform/object/Ref.h"

namespace engine {

class Transform;

class AnimatorPose {
 public:
  // Writes the pose of the machine's playing states under root; paths with no bone go to missingBones.
  void Write(Transform& root, const AnimatorStateMachine& machine, std::vector<std::string>& missingBones);
  // Forgets the bones found so far and their rest poses.
  void Forget() { bones_.clear(); }

 private:
  struct Bone {
    Ref<Transform> transform;
    Vector3 restPosition{0.f};
    Vector3 restEuler{0.f};
    Vector3 restScale{1.f};
    int writtenMask = 0;  // channels (1 position, 2 rotation, 4 scale) written by the last evaluation
    int pendingMask = 0;  // channels of the evaluation being written
  };
  struct BonePose {
    Bone* bone;
    Vector3 position, euler, scale;
    int mask;
  };

  Bone* FindBone(Transform& root, const std::string& path, std::vector<std::string>& missingBones);
  void Sample(Transform& root, const AnimatorStateMachine::Sample& sample, std::vector<BonePose>& out,
              std::vector<std::string>& missingBones);
  // Blends the state faded to into poseA_ (weight w) and writes the result.
  void Apply(bool fading, float w);
  void ReleaseUndriven();

  std::unordered_map<std::string, Bone> bones_;
  std::vector<BonePose> poseA_, poseB_;
};

}  // namespace engine
