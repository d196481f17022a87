#pragma once

#include <string>
#include <vector>

namespace app {

// Writes RGBA pixels, bottom row first (as OpenGL reads them), as a PNG file; false when it cannot.
bool WritePng(const std::string& path, const std::vector<unsigned char>& rgba, int width, int height);

}  // namespace app
