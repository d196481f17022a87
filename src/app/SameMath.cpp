// The float functions of the C maths library, defined by the program itself so that the native build
// (glibc) and the browser's (emscripten's musl) compute the same floats. The two libraries' own float
// functions are each accurate to about an ulp, but not the same ulp. Traced frame by frame, the two
// builds parted first in the last bit of a quaternion made from a rock's angles, then in animated
// bones every few frames, then in the bodies Bullet turns, a bullet's hit point, and a campaign's
// outcome. Worked out in double precision and rounded once, the results agree unless the double lies
// within one of its own ulps of a point halfway between two floats (about one call in 2^29).
//
// Being the program's own definitions, they stand in for the library's in every caller: the game,
// glm's templates, and the physics library (the dynamic linker binds its calls to the program's
// symbols natively; the browser's static link takes the program's over the libc archive's).

#include <cmath>

// Only the double functions may be called here: a call to the float one would be a call to itself.
namespace {
float Round(double x) { return static_cast<float>(x); }
}  // namespace

extern "C" {
float sinf(float x) { return Round(std::sin(static_cast<double>(x))); }
float cosf(float x) { return Round(std::cos(static_cast<double>(x))); }
void sincosf(float x, float* s, float* c) {
  *s = Round(std::sin(static_cast<double>(x)));
  *c = Round(std::cos(static_cast<double>(x)));
}
float tanf(float x) { return Round(std::tan(static_cast<double>(x))); }
float asinf(float x) { return Round(std::asin(static_cast<double>(x))); }
float acosf(float x) { return Round(std::acos(static_cast<double>(x))); }
float atanf(float x) { return Round(std::atan(static_cast<double>(x))); }
float atan2f(float y, float x) { return Round(std::atan2(static_cast<double>(y), static_cast<double>(x))); }
float expf(float x) { return Round(std::exp(static_cast<double>(x))); }
float exp2f(float x) { return Round(std::exp2(static_cast<double>(x))); }
float logf(float x) { return Round(std::log(static_cast<double>(x))); }
float log2f(float x) { return Round(std::log2(static_cast<double>(x))); }
float log10f(float x) { return Round(std::log10(static_cast<double>(x))); }
float powf(float x, float y) { return Round(std::pow(static_cast<double>(x), static_cast<double>(y))); }
float tanhf(float x) { return Round(std::tanh(static_cast<double>(x))); }
float cbrtf(float x) { return Round(std::cbrt(static_cast<double>(x))); }
}
