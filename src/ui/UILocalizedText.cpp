/*
 * Looks up a term and writes it to the text component of the same object, whenever the object is
 * enabled or Refresh is called.
 */
#include "ui/UILocalizedText.h"

#include "core/TextUtils.h"
#include "platform/object/Reflection.h"
#include "platform/ui/Text.h"

namespace game {

GRENADIER_REFLECT(UILocalizedText) {
  type.Field("term", &UILocalizedText::term).Field("upper", &UILocalizedText::upper).Operation("Refresh", &UILocalizedText::Refresh);
}

void UILocalizedText::OnEnable() { Refresh(); }

void UILocalizedText::Refresh() {
  // Without a term the text keeps what it already shows.
  if (term.empty()) return;
  if (auto* text = GetComponent<engine::Text>()) text->SetText(upper ? TextUtils::LocUpper(term) : TextUtils::Loc(term));
}

}  // namespace game
