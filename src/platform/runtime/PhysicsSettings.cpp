/*
 * Holds 32 layer names, a symmetric 32 by 32 bit matrix of which layers collide, and gravity. Load
 * lays a JSON object over the defaults set by the constructor. It reads layers first, because
 * ignoreCollisions looks its pairs up among the names just read. A bad entry adds an error and
 * reading goes on with the next.
 */
#include "platform/runtime/PhysicsSettings.h"

#include "platform/object/Reflection.h"

#include <fmt/format.h>

namespace engine {

// Slots not named here, such as 3, stay empty. All matrix bits start set, so every pair collides
// until it is ignored.
PhysicsSettings::PhysicsSettings() {
  names_[0] = "Default";
  names_[1] = "TransparentFX";
  names_[2] = "Ignore Raycast";
  names_[4] = "Water";
  names_[5] = "UI";
  matrix_.fill(0xffffffffu);
}

void PhysicsSettings::Load(const Json& doc, const std::string& file, std::vector<ContentError>& errors) {
  auto error = [&](const std::string& pointer, const std::string& message) {
    errors.push_back({file, pointer, message});
  };
  if (!doc.is_object()) return error("", "expected an object with \"layers\", \"ignoreCollisions\" and \"gravity\"");
  for (const auto& [key, value] : doc.items())
    if (key != "layers" && key != "ignoreCollisions" && key != "gravity")
      error("/" + key, "unknown field \"" + key + "\" (expected layers, ignoreCollisions or gravity)");

  if (doc.contains("layers")) {
    const Json& layers = doc["layers"];
    if (!layers.is_object()) error("/layers", "expected an object of layer number to name");
    else
      for (const auto& [key, value] : layers.items()) {
        // It stays -1 when stoi throws, as for "abc"; "8x" parses as 8 but uses 1 of 2 characters,
        // so it is put back to -1.
        int layer = -1;
        try {
          size_t used = 0;
          layer = std::stoi(key, &used);
          if (used != key.size()) layer = -1;
        } catch (...) {
        }
        if (layer < 0 || layer > 31) error("/layers/" + key, "expected a layer number from 0 to 31 as key");
        else if (!value.is_string()) error("/layers/" + key, "expected a layer name");
        else names_[layer] = value.get<std::string>();
      }
  }
  if (doc.contains("ignoreCollisions")) {
    const Json& pairs = doc["ignoreCollisions"];
    if (!pairs.is_array()) error("/ignoreCollisions", "expected a list of [layer, layer] pairs");
    else
      for (size_t i = 0; i < pairs.size(); ++i) {
        const Json& pair = pairs[i];
        const std::string at = fmt::format("/ignoreCollisions/{}", i);
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
          error(at, "expected a pair of layer names");
          continue;
        }
        const int a = NameToLayer(pair[0].get<std::string>()), b = NameToLayer(pair[1].get<std::string>());
        if (a < 0 || b < 0) error(at, "expected layer names listed in \"layers\"");
        else SetIgnoreCollision(a, b, true);
      }
  }
  if (doc.contains("gravity")) {
    const Json& g = doc["gravity"];
    // Read into a local first, so a bad third number leaves the old gravity whole.
    Vector3 value{0};
    if (g.is_array() && g.size() == 3 && codec::FloatIn(g[0], value.x) && codec::FloatIn(g[1], value.y) &&
        codec::FloatIn(g[2], value.z))
      gravity_ = value;
    else
      error("/gravity", "expected a list of 3 numbers within float range");
  }
}

int PhysicsSettings::NameToLayer(const std::string& name) const {
  // Unnamed slots hold empty strings, so an empty name would otherwise match the first of them.
  if (name.empty()) return -1;
  for (int i = 0; i < 32; ++i)
    if (names_[i] == name) return i;
  return -1;
}

const std::string& PhysicsSettings::LayerToName(int layer) const {
  static const std::string none;
  return layer >= 0 && layer < 32 ? names_[layer] : none;
}

std::uint32_t PhysicsSettings::GetMask(const std::vector<std::string>& names) const {
  std::uint32_t mask = 0;
  // Unknown names add no bit: with the defaults, "UI" and an unknown name give 1 << 5 = 32.
  for (const std::string& name : names)
    if (int layer = NameToLayer(name); layer >= 0) mask |= 1u << layer;
  return mask;
}

// Writes both rows to keep the matrix symmetric. Layers wrap to 0..31, so 33 means 1.
void PhysicsSettings::SetIgnoreCollision(int a, int b, bool ignore) {
  a &= 31;
  b &= 31;
  if (ignore) {
    matrix_[a] &= ~(1u << b);
    matrix_[b] &= ~(1u << a);
  } else {
    matrix_[a] |= 1u << b;
    matrix_[b] |= 1u << a;
  }
}

}  // namespace engine
