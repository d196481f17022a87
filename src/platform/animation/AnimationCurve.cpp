/*
 * Stores keyframes sorted by time, evaluates them as a cubic curve and converts them to and from
 * JSON. Every change of keys ends in SetKeys, which sorts them, and Evaluate depends on that order
 * for its binary search. Outside the key range Evaluate first folds the time back through Wrap,
 * then Hermite blends the two surrounding keys. Loading takes an extra step before SetKeys: keys
 * given without tangents get them from their neighbours.
 */
#include "platform/animation/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/math/Math.h"
#include "platform/memory/SmallBlocks.h"

namespace engine {

namespace {

bool ByTime(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

float Hermite(const Keyframe& a, const Keyframe& b, float t) {
  const float dt = b.time - a.time;
  if (dt <= 0.f) return b.value;
  // An infinite tangent on either side makes a step: a's value holds until b's time is reached.
  if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
  const float s = (t - a.time) / dt;
  const float s2 = s * s, s3 = s2 * s;
  const float m0 = a.outTangent * dt, m1 = b.inTangent * dt;
  return (2.f * s3 - 3.f * s2 + 1.f) * a.value + (s3 - 2.f * s2 + s) * m0 + (-2.f * s3 + 3.f * s2) * b.value +
         (s3 - s2) * m1;
}

// Maps a time outside the keys into start..start + span. For keys from 1 to 3, time 3.5 becomes
// 1.5 with Loop and 2.5 with PingPong.
float Wrap(float t, float start, float span, CurveWrapMode mode) {
  if (span <= 0.f) return start;
  switch (mode) {
    case CurveWrapMode::Loop: return start + math::Repeat(t - start, span);
    case CurveWrapMode::PingPong: return start + math::PingPong(t - start, span);
    case CurveWrapMode::Clamp: break;
  }
  return std::clamp(t, start, start + span);
}

// Two keys at the same time have no slope; 0 stands in and avoids the division.
float Slope(const Keyframe& a, const Keyframe& b) {
  const float dt = b.time - a.time;
  return dt > 0.f ? (b.value - a.value) / dt : 0.f;
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

// No keys are stored as a null pointer, hence the shared empty list. Do not keep the returned
// reference across SetKeys or AddKey, which may free the list behind it.
const std::vector<Keyframe>& AnimationCurve::Keys() const {
  static const std::vector<Keyframe> none;
  return keys_ ? *keys_ : none;
}

// The stored list is const and is replaced as a whole, so another holder of the old list sees no
// change. The stable sort keeps keys with equal times in the order given.
void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
  std::stable_sort(keys.begin(), keys.end(), ByTime);
  keys_ = keys.empty() ? nullptr
                       : std::allocate_shared<const std::vector<Keyframe>>(
                             small_blocks::Allocator<std::vector<Keyframe>>{}, std::move(keys));
}

// Inserts after existing keys of the same time: adding 1 to times 0, 1, 1, 2 returns index 3. The
// index stays right because the stable sort in SetKeys leaves a sorted list as it is. Each call
// copies the whole list, so many keys are cheaper through SetKeys.
size_t AnimationCurve::AddKey(const Keyframe& key) {
  std::vector<Keyframe> keys = Keys();
  const size_t index = static_cast<size_t>(std::upper_bound(keys.begin(), keys.end(), key, ByTime) - keys.begin());
  keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(index), key);
  SetKeys(std::move(keys));
  return index;
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
  return AnimationCurve({{timeStart, value, 0.f, 0.f}, {timeEnd, value, 0.f, 0.f}});
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  const float dt = timeEnd - timeStart;
  // Both keys get the line's own slope, which makes the cubic a straight line. Swapped times give
  // the same line, since sorting reorders the keys and the slope does not change.
  const float slope = dt != 0.f ? (valueEnd - valueStart) / dt : 0.f;
  return AnimationCurve({{timeStart, valueStart, slope, slope}, {timeEnd, valueEnd, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  return AnimationCurve({{timeStart, valueStart, 0.f, 0.f}, {timeEnd, valueEnd, 0.f, 0.f}});
}

float AnimationCurve::Evaluate(float time) const {
  const std::vector<Keyframe>& keys = Keys();
  if (keys.empty()) return 0.f;
  if (keys.size() == 1) return keys[0].value;
  const float start = keys.front().time, end = keys.back().time;
  float t = time;
  // A time exactly at the end is not wrapped, so a looping curve returns its last key there and
  // starts over just after it.
  if (t < start) t = Wrap(t, start, end - start, preWrapMode);
  else if (t > end) t = Wrap(t, start, end - start, postWrapMode);
  // Past these two checks t lies strictly between the first and last key, so the search below
  // finds a right key that also has a left neighbour.
  if (t <= start) return keys.front().value;
  if (t >= end) return keys.back().value;
  // The segment whose right key is the first one later than t.
  const auto right = std::upper_bound(keys.begin(), keys.end(), Keyframe{t, 0.f, 0.f, 0.f}, ByTime);
  return Hermite(*(right - 1), *right, t);
}

// ---------------------------------------------------------------- content

namespace {

// One key as read, and whether the content gave its tangents.
struct ReadKey {
  Keyframe key;
  bool tangents = false;
};

// A key written as a list: [time, value] or [time, value, inTangent, outTangent].
bool ReadKeyList(const Json& k, ReadKey& r, LoadContext& ctx) {
  // The caller admits only lists of 2 or 4 numbers, so they fit in f.
  float f[4] = {};
  if (!codec::ReadFloats(k, f, k.size(), ctx)) return false;
  r.key.time = f[0];
  r.key.value = f[1];
  if (k.size() == 4) {
    r.key.inTangent = f[2];
    r.key.outTangent = f[3];
    r.tangents = true;
  }
  return true;
}

// A key written as an object: {"time", "value"} and both tangents or neither.
void ReadKeyObject(const Json& k, ReadKey& r, LoadContext& ctx) {
  bool hasIn = false, hasOut = false;
  for (const auto& [name, value] : k.items()) {
    LoadContext::Scope field(ctx, name);
    float* target = name == "time"         ? &r.key.time
                    : name == "value"      ? &r.key.value
                    : name == "inTangent"  ? &r.key.inTangent
                    : name == "outTangent" ? &r.key.outTangent
                                           : nullptr;
    if (!target) {
      // Reading goes on after an unknown field so that one load reports every mistake. The caller
      // sees the error count and drops the keys.
      ctx.Error("unknown field \"" + name + "\" of a key (time, value, inTangent, outTangent)");
      continue;
    }
    Codec<float>::Load(value, *target, ctx);
    hasIn |= name == "inTangent";
    hasOut |= name == "outTangent";
  }
  if (hasIn != hasOut) ctx.Error("a key gives both tangents or neither");
  r.tangents = hasIn && hasOut;
}

// The keys in time order; keys without tangents take the slopes towards their neighbours.
std::vector<Keyframe> SortedWithTangents(std::vector<ReadKey> read) {
  // Sorting comes first because the slopes depend on neighbours, and whole ReadKey entries move so
  // that each key keeps its tangents flag.
  std::stable_sort(read.begin(), read.end(), [](const ReadKey& a, const ReadKey& b) { return a.key.time < b.key.time; });
  for (size_t i = 0; i < read.size(); ++i) {
    if (read[i].tangents) continue;
    const float left = i > 0 ? Slope(read[i - 1].key, read[i].key) : 0.f;
    const float right = i + 1 < read.size() ? Slope(read[i].key, read[i + 1].key) : 0.f;
    // An end key has one neighbour and uses that slope on both sides; a lone key gets 0. For [0,
    // 0], [1, 2], [3, 2] the middle key gets 2 in and 0 out. Between two such keys the curve is a
    // straight line.
    read[i].key.inTangent = i > 0 ? left : right;
    read[i].key.outTangent = i + 1 < read.size() ? right : left;
  }
  std::vector<Keyframe> result;
  for (const ReadKey& r : read) result.push_back(r.key);
  return result;
}

}  // namespace

// Accepts a bare list of keys or an object with "keys" and wrap modes. Everything is read into a
// local curve and moved over at the end, so a failed load leaves the target as it was. An empty
// list is valid and gives a curve that evaluates to 0.
void Codec<AnimationCurve>::Load(const Json& j, AnimationCurve& curve, LoadContext& ctx) {
  AnimationCurve loaded;
  const Json* keys = &j;
  if (j.is_object()) {
    for (const auto& [name, value] : j.items()) {
      LoadContext::Scope scope(ctx, name);
      if (name == "keys") keys = &value;
      else if (name == "preWrapMode") Codec<CurveWrapMode>::Load(value, loaded.preWrapMode, ctx);
      else if (name == "postWrapMode") Codec<CurveWrapMode>::Load(value, loaded.postWrapMode, ctx);
      else ctx.Error("unknown field \"" + name + "\" of a curve (keys, preWrapMode, postWrapMode)");
    }
    // Still pointing at the object itself means that no "keys" field was met.
    if (keys == &j) {
      ctx.Error("a curve object needs \"keys\"");
      return;
    }
  }
  // Optional because only the object form has a "keys" level to name in error messages; it must
  // live until the key loop is done.
  std::optional<LoadContext::Scope> keysScope;
  if (keys != &j) keysScope.emplace(ctx, "keys");
  if (!keys->is_array()) {
    codec::Expected(ctx, "a list of keys [time, value] or [time, value, inTangent, outTangent]", *keys);
    return;
  }
  std::vector<ReadKey> read;
  // Counted from here, so only errors among the keys discard the curve, and each bad key is
  // reported before that happens.
  const size_t errorsBefore = ctx.ErrorCount();
  for (size_t i = 0; i < keys->size(); ++i) {
    LoadContext::Scope scope(ctx, i);
    const Json& k = (*keys)[i];
    ReadKey r;
    if (k.is_array() && (k.size() == 2 || k.size() == 4) &&
        std::all_of(k.begin(), k.end(), [](const Json& e) { return e.is_number(); })) {
      if (!ReadKeyList(k, r, ctx)) continue;
    } else if (k.is_object() && k.contains("time") && k.contains("value")) {
      ReadKeyObject(k, r, ctx);
    } else {
      codec::Expected(ctx, "a key [time, value], [time, value, inTangent, outTangent] or {\"time\", \"value\"}", k);
      continue;
    }
    read.push_back(r);
  }
  if (ctx.ErrorCount() != errorsBefore) return;
  loaded.SetKeys(SortedWithTangents(std::move(read)));
  curve = std::move(loaded);
}

Json Codec<AnimationCurve>::Save(const AnimationCurve& curve) {
  Json keys = Json::array();
  // Tangents are written for every key, so loading takes them as given and does not derive them
  // again.
  for (const Keyframe& k : curve.Keys()) keys.push_back({k.time, k.value, k.inTangent, k.outTangent});
  // The short list form has no place for wrap modes, so it is used only when both are Clamp.
  if (curve.preWrapMode == CurveWrapMode::Clamp && curve.postWrapMode == CurveWrapMode::Clamp) return keys;
  return {{"keys", keys},
          {"preWrapMode", Codec<CurveWrapMode>::Save(curve.preWrapMode)},
          {"postWrapMode", Codec<CurveWrapMode>::Save(curve.postWrapMode)}};
}

}  // namespace engine
