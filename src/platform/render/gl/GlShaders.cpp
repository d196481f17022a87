#include "platform/render/gl/GlShaders.h"

namespace engine::gl::shaders {

// Instanced: the model matrix, colour and (unused, outline pixels) per instance. Everything that is
// smooth over a triangle is worked out here, once per vertex, so the fragment shader stays short on a
// software rasteriser, which also pays for every value passed on: the hemisphere ambient and the
// directional lights (exact on flat faces, where the normal does not change), the key light's half
// vector, and the fog factor. Built LIT for the lit variants; without it, the unlit one, whose outline
// pass pushes each vertex out along its screen-space normal by the outline's width in pixels.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec4 aParams;
uniform mat4 uViewProj;
#ifdef LIT
uniform vec3 uEye;
uniform vec3 uSky;
uniform vec3 uGround;
uniform int uVertexLightCount;
uniform vec4 uVertexLightVector[MAX_VERTEX_LIGHTS];  // direction travelled (w 0) or position (w 1)
uniform vec4 uVertexLightColor[MAX_VERTEX_LIGHTS];   // colour, range
uniform vec3 uKeyDirection;                          // towards the key light
uniform float uFogDensity;
out vec3 vNormal;
out vec4 vHalf;     // the key light's half vector; the fog factor
out vec4 vDiffuse;  // the colour under the ambient and the per-vertex lights; its alpha
#if POINT_LIGHTS > 0
out vec3 vWorld;
out vec3 vAlbedo;
#endif

vec3 VertexLight(vec3 n, vec3 world) {
  vec3 light = mix(uGround, uSky, n.y * 0.5 + 0.5);
  for (int i = 0; i < MAX_VERTEX_LIGHTS; ++i) {
    if (i >= uVertexLightCount) break;
    vec3 l = -uVertexLightVector[i].xyz;
    float attenuation = 1.0;
    if (uVertexLightVector[i].w > 0.5) {
      vec3 d = uVertexLightVector[i].xyz - world;
      float dist = length(d);
      l = d / max(dist, 1e-4);
      float k = clamp(1.0 - dist / max(uVertexLightColor[i].w, 1e-3), 0.0, 1.0);
      attenuation = k * k;
    }
    light += uVertexLightColor[i].rgb * max(dot(n, l), 0.0) * attenuation;
  }
  return light;
}
#else
uniform vec2 uViewport;
uniform float uOutlinePass;
out vec4 vColor;
#endif

void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vec4 clip = uViewProj * world;
#ifdef LIT
  vec3 n = normalize(transpose(inverse(mat3(model))) * aNormal);
  vec3 toEye = uEye - world.xyz;
  float eyeDistance = length(toEye);
  vNormal = n;
  vHalf.xyz = normalize(uKeyDirection + toEye / max(eyeDistance, 1e-4));
  vHalf.w = clamp(1.0 - exp(-uFogDensity * eyeDistance), 0.0, 0.6);
  vDiffuse = vec4(aColor.rgb * VertexLight(n, world.xyz), aColor.a);
#if POINT_LIGHTS > 0
  vWorld = world.xyz;
  vAlbedo = aColor.rgb;
#endif
#else
  vColor = aColor;
  if (uOutlinePass > 0.5) {
    vec3 n = normalize(transpose(inverse(mat3(model))) * aNormal);
    vec2 screenNormal = (uViewProj * vec4(n, 0.0)).xy;
    float len = length(screenNormal);
    if (len > 1e-5) clip.xy += screenNormal / len * aParams.y * 2.0 / uViewport * clip.w;
  }
#endif
  gl_Position = clip;
}
)";

// The lit variants, one per count of point lights lit per pixel (POINT_LIGHTS, a constant, so the
// loop unrolls). The key light's specular is Blinn-Phong with the power of 32 taken by squaring; at
// that power a face turned from the light shows none, so nothing gates it.
const char* const kMeshFragment = R"(
in vec3 vNormal;
in vec4 vHalf;
in vec4 vDiffuse;
#if POINT_LIGHTS > 0
in vec3 vWorld;
in vec3 vAlbedo;
uniform vec4 uPointLight[POINT_LIGHTS];  // position, 1 / range
uniform vec3 uPointColor[POINT_LIGHTS];
#endif
uniform vec3 uKeySpecular;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  float s = max(dot(n, normalize(vHalf.xyz)), 0.0);
  s *= s; s *= s; s *= s; s *= s; s *= s;
  vec3 color = vDiffuse.rgb + uKeySpecular * s;
#if POINT_LIGHTS > 0
  vec3 point = vec3(0.0);
  for (int i = 0; i < POINT_LIGHTS; ++i) {
    vec3 d = uPointLight[i].xyz - vWorld;
    float inv = inversesqrt(max(dot(d, d), 1e-8));
    float k = clamp(1.0 - uPointLight[i].w / inv, 0.0, 1.0);
    point += uPointColor[i] * (max(dot(n, d) * inv, 0.0) * k * k);
  }
  color += vAlbedo * point;
#endif
  fragColor = vec4(mix(color, uFogColor, vHalf.w), vDiffuse.a);
}
)";

// Unlit meshes, outlines, and the flat-colour mode: the instance colour as it is.
const char* const kMeshFlatFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

const char* const kQuadVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vShape;
void main() {
  vUv = aUv;
  vColor = aColor;
  vShape = aShape;
  gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

// Coverage of the procedural shapes, antialiased over one pixel with screen-space derivatives. The
// kinds are SpriteShape's values; a variant holds the families in SHAPE_FAMILIES (ShapeFamily's bits).
const char* const kQuadFragment = R"(
in vec2 vUv;
in vec4 vColor;
flat in vec4 vShape;
uniform sampler2D uAtlas;
out vec4 fragColor;

float cover(float d) { return clamp(0.5 - d / max(fwidth(d), 1e-5), 0.0, 1.0); }
float roundedBox(vec2 p, vec2 halfSize, float r) {
  vec2 q = abs(p) - halfSize + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float circle(vec2 p, vec2 c, float r) { return length(p - c) - r; }
float star(vec2 p, float r, float rf) {
  const vec2 k1 = vec2(0.809016994375, -0.587785252292);
  const vec2 k2 = vec2(-k1.x, k1.y);
  p.x = abs(p.x);
  p -= 2.0 * max(dot(k1, p), 0.0) * k1;
  p -= 2.0 * max(dot(k2, p), 0.0) * k2;
  p.x = abs(p.x);
  p.y -= r;
  vec2 ba = rf * vec2(-k1.y, k1.x) - vec2(0.0, 1.0);
  float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
  return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}
float segmentBox(vec2 p, vec2 a, vec2 b) {
  vec2 c = (a + b) * 0.5;
  return roundedBox(p - c, abs(b - a) * 0.5, 0.0);
}

void main() {
  int kind = int(vShape.x + 0.5);
  vec2 size = max(vShape.zw, vec2(1e-5));
  vec2 p = vUv - 0.5;                       // -0.5..0.5 over the quad
  float r = length(p) * 2.0;                // 0 at the centre, 1 at the inscribed circle
  float a = 1.0;
#if (SHAPE_FAMILIES & 1) != 0
  if (kind == 5) a = exp(-r * r * 2.5) * (1.0 - smoothstep(0.85, 1.0, r));
  if (kind == 6) {
    a = 1.0 - smoothstep(0.0, 1.0, r);
    a *= a;
  }
#endif
#if (SHAPE_FAMILIES & 2) != 0
  if (kind == 1) a = cover(r - 1.0);
  if (kind == 2) {
    float t = vShape.y > 0.0 ? vShape.y : 0.15;
    a = cover(abs(r - (1.0 - t * 0.5)) - t * 0.5);
  }
  if (kind == 3) a = cover(roundedBox(p * size, size * 0.5, min(vShape.y, 0.5 * min(size.x, size.y))));
  if (kind == 12) {
    float cell = fract(vUv.x * vShape.y);
    a = cover(length(vec2(cell - 0.5, vUv.y - 0.5)) - 0.35);
  }
#endif
#if (SHAPE_FAMILIES & 4) != 0
  if (kind == 4) a = texture(uAtlas, vUv).r;
#endif
#if (SHAPE_FAMILIES & 8) != 0
  if (kind == 7) {
    vec2 q = vUv;
    const float slope = 0.53 / 0.42;  // the head's sides, from the apex (0.5, 0.98) to the base at y 0.45
    float head = max(0.45 - q.y, ((q.y - 0.98) + abs(q.x - 0.5) * slope) / sqrt(1.0 + slope * slope));
    float stem = segmentBox(q, vec2(0.36, 0.02), vec2(0.64, 0.46));
    a = cover(min(head, stem));
  }
  if (kind == 8) {
    vec2 q = vec2(abs(p.x) * 2.3, (p.y + 0.06) * 2.3);
    float f = pow(q.x * q.x + q.y * q.y - 0.55, 3.0) - q.x * q.x * q.y * q.y * q.y;
    a = cover(f);
  }
  if (kind == 9) a = cover(star(p, 0.48, 0.45));
  if (kind == 10) {
    float body = roundedBox(p * size, size * vec2(0.36, 0.48), 0.3 * min(size.x, size.y));
    float hole = circle(p * size, vec2(0.0, 0.34 * size.y), 0.07 * min(size.x, size.y));
    a = cover(max(body, -hole));
  }
  if (kind == 11) {
    float body = circle(p, vec2(0.0, -0.08), 0.38);
    float cap = segmentBox(p, vec2(-0.08, 0.24), vec2(0.08, 0.36));
    float fuse = segmentBox(p, vec2(0.03, 0.34), vec2(0.07, 0.47));
    a = cover(min(min(body, cap), fuse));
  }
#endif
  a *= vColor.a;
  if (a <= 0.002) discard;
  fragColor = vec4(vColor.rgb, a);
}
)";

// A triangle covering the screen, made from the vertex index alone.
const char* const kPostVertex = R"(
out vec2 vUv;
void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = corner;
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A light vignette always; the volumes' weight drains colour and closes in a red edge, the look of
// being hurt. The target is sampled with linear filtering when drawn at a lower render scale.
const char* const kPostFragment = R"(
in vec2 vUv;
uniform sampler2D uScene;
uniform float uWeight;
uniform vec2 uAspect;
out vec4 fragColor;
void main() {
  vec3 c = texture(uScene, vUv).rgb;
  float edge = smoothstep(0.6, 1.4, length((vUv - 0.5) * 2.0 * uAspect));
  c *= 1.0 - 0.18 * edge;
  float grey = dot(c, vec3(0.299, 0.587, 0.114));
  c = mix(c, vec3(grey), 0.55 * uWeight);
  c = mix(c, vec3(0.7, 0.04, 0.03), clamp(edge * 1.6, 0.0, 1.0) * 0.75 * uWeight);
  fragColor = vec4(c, 1.0);
}
)";

// The same vignette alone, blended over a scene drawn straight into the window: a ring of triangles
// round the middle, shaded per vertex, so nothing is drawn inside its inner edge and the fragment
// shader only passes the shade on. A vertex is (direction, where across the ring: 0 to 1 the fade,
// above 1 the outer edge, just past the window's corners); the alpha is how much colour to take away.
const char* const kVignetteVertex = R"(
layout(location = 0) in vec3 aRing;
uniform vec2 uAspect;
out float vShade;
void main() {
  float r = aRing.z <= 1.0 ? mix(0.6, 1.4, aRing.z) : 1.05 * length(uAspect);
  vShade = 0.18 * smoothstep(0.6, 1.4, r);
  gl_Position = vec4(aRing.xy * r / uAspect, 0.0, 1.0);
}
)";

const char* const kVignetteFragment = R"(
in float vShade;
out vec4 fragColor;
void main() { fragColor = vec4(0.0, 0.0, 0.0, vShade); }
)";

}  // namespace engine::gl::shaders
