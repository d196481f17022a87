// Compiled as the game is, this must not find Bullet.
#include <btBulletDynamicsCommon.h>
