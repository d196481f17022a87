#pragma once

#include <string>
#include <string_view>

namespace engine::utf8 {

// Code points of UTF-8 text. Each byte that does not start a well-formed sequence (overlong forms,
// surrogates and values past U+10FFFF included) becomes U+FFFD, so any input decodes.
std::u32string Decode(std::string_view text);
std::string Encode(std::u32string_view codePoints);
void Append(std::string& out, char32_t codePoint);

}  // namespace engine::utf8
