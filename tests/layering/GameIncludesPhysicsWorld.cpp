// Compiled as the game is, this must not find the engine's backend header.
#include "platform/physics/PhysicsWorld.h"
