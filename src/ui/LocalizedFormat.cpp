/*
 * Looks up a term and fills its slots from left to right, resuming after each inserted value, so a
 * value that itself contains the slot is not expanded again.
 */
#include "ui/LocalizedFormat.h"

#include "core/TextUtils.h"

namespace game {

std::string LocalizedFormat(const std::string& term, const std::string& value) {
  std::string text = TextUtils::Loc(term);
  static const std::string kSlot = "{0}";
  for (size_t at = text.find(kSlot); at != std::string::npos; at = text.find(kSlot, at + value.size()))
    text.replace(at, kSlot.size(), value);
  return text;
}

}  // namespace game
