#include "platform/render/MeshRenderer.h"

namespace engine {

GRENADIER_REFLECT(MeshRenderer) {}

}  // namespace engine
