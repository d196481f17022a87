/*
 * Keeps the font file's bytes in memory, because each new size is rasterised from them on demand.
 */
#include "platform/render/Font.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace engine {

bool Font::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A trial build at 12 pixels, so a bad file leaves the current font and its atlases in place.
  FontAtlas probe;
  if (data.size() < 12 || !probe.Build(data.data(), 12)) return false;
  data_ = std::move(data);
  atlases_.clear();
  return true;
}

// Returned pointers last until the next successful Load.
const FontAtlas* Font::Atlas(int pixelSize) {
  if (data_.empty()) return nullptr;
  pixelSize = std::clamp(pixelSize, 4, 160);
  auto& slot = atlases_[pixelSize];
  if (!slot) {
    auto atlas = std::make_unique<FontAtlas>();
    if (!atlas->Build(data_.data(), pixelSize)) return nullptr;
    slot = std::move(atlas);
  }
  return slot.get();
}

}  // namespace engine
