#include "platform/character/CharacterInputSource.h"

namespace engine {

GRENADIER_REFLECT(CharacterInputSource) {}

}  // namespace engine
