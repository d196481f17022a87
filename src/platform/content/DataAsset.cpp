#include "platform/content/DataAsset.h"

namespace engine {

GRENADIER_REFLECT(DataAsset) {}

}  // namespace engine
