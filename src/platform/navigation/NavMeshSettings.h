#pragma once

// How a content folder wants its navigation meshes built, as a data asset
// (data/NavMeshSettings.json), so the engine needs no names of the game's layers: the game says which
// layers hold things that walk or fly and must not shape the ground.
// {"type": "NavMeshSettings", "excludedLayers": ["Enemy", "Player", "Debris"]}

#include "platform/content/DataAsset.h"
#include "platform/object/LayerMask.h"

namespace engine {

class NavMeshSettings : public DataAsset {
  GRENADIER_OBJECT(NavMeshSettings, DataAsset)

 public:
  static constexpr const char* kDocument = "data/NavMeshSettings";

  LayerMask excludedLayers;  // colliders on these layers never shape a mesh
};

}  // namespace engine
