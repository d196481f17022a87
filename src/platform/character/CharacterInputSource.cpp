/*
 * Registers the input component for reflection, with no fields.
 */
#include "platform/character/CharacterInputSource.h"
#include "platform/object/Reflection.h"

namespace engine {

GRENADIER_REFLECT(CharacterInputSource) {}

}  // namespace engine
