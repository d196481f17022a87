#include "app/Screenshot.h"

#include <stb_image_write.h>

namespace app {

bool WritePng(const std::string& path, const std::vector<unsigned char>& rgba, int width, int height) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    return false;
  // The last row in memory is the top of the image.
  stbi_flip_vertically_on_write(1);
  const bool ok = stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
  stbi_flip_vertically_on_write(0);
  return ok;
}

}  // namespace app
