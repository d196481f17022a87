#pragma once

// Localised texts with a number in them: the table holds the whole sentence with "{0}" where the
// number goes, so each language puts it where its grammar wants it.

#include <string>

namespace game {

// The term's text in the current language with every "{0}" replaced by the value.
std::string LocalizedFormat(const std::string& term, const std::string& value);

}  // namespace game
