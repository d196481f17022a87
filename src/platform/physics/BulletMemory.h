#pragma once

// Bullet's small blocks, recycled. Bullet allocates through its own hook, and in a steady step it
// still frees and makes again a few small blocks (broadphase tree nodes, as boxes move between its
// two trees); the hook hands them to the process's small blocks, so they cost no heap allocation
// after the first frames. Under AddressSanitizer the hook is left alone, so a block used after its
// release is still caught.

namespace engine {

// Installs the recycling hook for the whole process. It is installed before main already; every
// physics system calls this again (a program that set its own hook meanwhile, such as a benchmark
// timing bare Bullet, must have freed every block made through it by then).
void UseBulletMemory();

}  // namespace engine
