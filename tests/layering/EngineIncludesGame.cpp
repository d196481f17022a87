// Compiled with the engine's include paths, this must not find the game's header.
#include "core/GameManager.h"
