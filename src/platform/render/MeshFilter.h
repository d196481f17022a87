#pragma once

#include "platform/object/Component.h"

namespace engine {

// The built-in shapes content draws with, at unit size before the object's scale: a 1-unit box, a
// sphere of diameter 1, a capsule and a cylinder 1 wide and 2 tall along y, a 10 x 10 plane facing +y
// and a 1 x 1 quad facing -z.
enum class PrimitiveType { Sphere = 0, Capsule = 1, Cylinder = 2, Box = 3, Plane = 4, Quad = 5 };
GRENADIER_ENUM(PrimitiveType, {"Sphere", 0}, {"Capsule", 1}, {"Cylinder", 2}, {"Box", 3}, {"Plane", 4}, {"Quad", 5})

// Which shape the object's MeshRenderer draws. A MeshRenderer without one draws its object's collider
// shape, so a physics prop needs no second description of itself.
class MeshFilter : public Component {
  GRENADIER_OBJECT(MeshFilter, Component)

 public:
  PrimitiveType Mesh() const { return mesh_; }
  void SetMesh(PrimitiveType mesh) { mesh_ = mesh; }

 private:
  PrimitiveType mesh_ = PrimitiveType::Box;
};

}  // namespace engine
