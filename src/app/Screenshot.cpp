#include "app/Screenshot.h"

#include <fstream>

#include <stb_image_write.h>

namespace app {

namespace {

void AppendPngBytes(void* context, void* data, int size) {
  auto* bytes = static_cast<std::vector<unsigned char>*>(context);
  const auto* begin = static_cast<const unsigned char*>(data);
  bytes->insert(bytes->end(), begin, begin + size);
}

}  // namespace

// Encoded in memory first: stb's file writer ignores a failing close, so a full disk would pass.
bool WritePng(const std::string& path, const std::vector<unsigned char>& rgba, int width, int height) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    return false;
  std::vector<unsigned char> png;
  // The last row in memory is the top of the image.
  stbi_flip_vertically_on_write(1);
  const bool encoded = stbi_write_png_to_func(&AppendPngBytes, &png, width, height, 4, rgba.data(), width * 4) != 0;
  stbi_flip_vertically_on_write(0);
  if (!encoded) return false;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  file.close();
  return !file.fail();
}

}  // namespace app
