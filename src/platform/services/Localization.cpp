/*
 * Loads one table of terms per language from JSON files and looks terms up in the current one.
 * Load reads all files through ReadTable, which gathers errors in errors_, and swaps the new
 * tables in only if there were none. Right-to-left texts are put into display order once, at load,
 * so Translate returns them ready to draw from left to right. Load must come before SetLanguage,
 * which accepts only loaded names.
 */
#include "platform/services/Localization.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/content/JsonDocument.h"
#include "platform/services/DebugLog.h"
#include "platform/services/Utf8.h"

namespace engine {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// ASCII digits and the two Arabic-Indic sets, all of which read left to right even in
// right-to-left text.
bool IsDigit(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9);
}

bool IsCombiningMark(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0483 && c <= 0x0489) || (c >= 0x0591 && c <= 0x05BD) ||
         c == 0x05BF || c == 0x05C1 || c == 0x05C2 || c == 0x05C4 || c == 0x05C5 || c == 0x05C7 ||
         (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
         (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E4) || c == 0x06E7 || c == 0x06E8 ||
         (c >= 0x06EA && c <= 0x06ED) || (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) ||
         (c >= 0xFE20 && c <= 0xFE2F);
}

char32_t Mirrored(char32_t c) {
  static constexpr std::u32string_view kPairs = U"()[]{}<>«»";
  const size_t at = kPairs.find(c);
  // Partners sit side by side, so flipping the lowest bit of the index swaps them: '(' at 0
  // becomes ')' at 1. A new pair must start at an even index.
  return at == std::u32string_view::npos ? c : kPairs[at ^ 1];
}

bool IsNumberSeparator(char32_t c) {
  return c == U'.' || c == U',' || c == U':';
}

// Reverses the whole line, then turns each number back. With letters A and B, "AB 12.5" first
// becomes "5.21 BA" and then "12.5 BA".
std::u32string LineToDisplayOrder(std::u32string_view line) {
  // Clusters: a base code point with the combining marks that follow it.
  std::vector<std::u32string> clusters;
  for (char32_t c : line) {
    // Marks travel with their base, as a plain reversal would attach them to the wrong letter. A
    // mark at the start of the line has no base and forms its own cluster.
    if (IsCombiningMark(c) && !clusters.empty())
      clusters.back().push_back(c);
    else
      clusters.emplace_back(1, c);
  }
  std::reverse(clusters.begin(), clusters.end());
  auto digitAt = [&](size_t i) {
    return i < clusters.size() && clusters[i].size() == 1 && IsDigit(clusters[i][0]);
  };
  for (size_t i = 0; i < clusters.size();) {
    if (!digitAt(i)) {
      ++i;
      continue;
    }
    size_t end = i + 1;
    // A separator belongs to the number only with a digit on both sides, so a full stop after a
    // number is not pulled into it. Testing end + 1 against the size keeps the access in bounds.
    while (digitAt(end) || (end + 1 < clusters.size() && clusters[end].size() == 1 &&
                            IsNumberSeparator(clusters[end][0]) && digitAt(end + 1)))
      ++end;
    std::reverse(clusters.begin() + static_cast<std::ptrdiff_t>(i),
                 clusters.begin() + static_cast<std::ptrdiff_t>(end));
    i = end;
  }
  std::u32string out;
  out.reserve(line.size());
  for (const std::u32string& cluster : clusters)
    for (char32_t c : cluster) out.push_back(Mirrored(c));
  return out;
}

const char* KindName(const json& value) {
  return value.type_name();
}

std::string Pointer(const json::json_pointer& pointer) {
  return "\"" + pointer.to_string() + "\"";
}

}  // namespace

// Reorders each line by itself, since reversing the whole text would also swap the lines. A text
// that ends in a line break finishes with an empty last line.
std::string Localization::ToDisplayOrder(std::string_view logical) {
  const std::u32string text = utf8::Decode(logical);
  std::u32string out;
  out.reserve(text.size());
  size_t start = 0;
  while (true) {
    size_t end = text.find(U'\n', start);
    const bool last = end == std::u32string::npos;
    if (last) end = text.size();
    // Lines keep their order; a CR stays at the end of its line.
    size_t contentEnd = end;
    if (contentEnd > start && text[contentEnd - 1] == U'\r') --contentEnd;
    out += LineToDisplayOrder(std::u32string_view(text).substr(start, contentEnd - start));
    // Puts back the CR, if there was one; otherwise the count is zero.
    out.append(text, contentEnd, end - contentEnd);
    if (last) break;
    out.push_back(U'\n');
    start = end + 1;
  }
  return utf8::Encode(out);
}

// Goes on after a bad field, so one load reports all the problems it can find in a file. On
// failure the table may be partly filled, and the caller drops it.
bool Localization::ReadTable(const fs::path& file, const std::string& shownName, Table& table) {
  // errors_ is shared by all files of a load, so this file's success is judged by whether the
  // count grew.
  const size_t errorsBefore = errors_.size();
  auto fail = [&](const std::string& text) { errors_.push_back(fmt::format("{}: {}", shownName, text)); };

  JsonDocument::Problem problem;
  std::optional<json> read = JsonDocument::ReadFile(file, problem);
  if (!read) {
    fail(problem.pointer.empty() ? problem.message : fmt::format("at \"{}\": {}", problem.pointer, problem.message));
    return false;
  }
  const json document = std::move(*read);
  const json::json_pointer root;
  if (!document.is_object()) {
    fail(fmt::format("at {}: expected an object, found {}", Pointer(root), KindName(document)));
    return false;
  }
  // The file's name without its extension is the language's name, and it is also the key Load
  // stores the table under.
  const std::string expectedLanguage = file.stem().string();
  for (const auto& [field, value] : document.items()) {
    const json::json_pointer at = root / field;
    if (field == "language") {
      if (!value.is_string())
        fail(fmt::format("at {}: expected a string, found {}", Pointer(at), KindName(value)));
      else if (value.get<std::string>() != expectedLanguage)
        fail(fmt::format("at {}: \"{}\" does not match the file's name \"{}\"", Pointer(at),
                         value.get<std::string>(), expectedLanguage));
    } else if (field == "rightToLeft") {
      if (!value.is_boolean())
        fail(fmt::format("at {}: expected true or false, found {}", Pointer(at), KindName(value)));
      else
        table.rightToLeft = value.get<bool>();
    } else if (field == "terms") {
      if (!value.is_object()) {
        fail(fmt::format("at {}: expected an object, found {}", Pointer(at), KindName(value)));
        continue;
      }
      for (const auto& [term, text] : value.items()) {
        if (!text.is_string())
          fail(fmt::format("at {}: expected a string, found {}", Pointer(at / term), KindName(text)));
        else
          table.terms[term] = text.get<std::string>();
      }
    } else {
      fail(fmt::format("at {}: unknown field (expected \"language\", \"rightToLeft\" or \"terms\")",
                       Pointer(at)));
    }
  }
  if (!document.contains("language"))
    fail(fmt::format("at {}: missing; expected a string", Pointer(root / "language")));
  if (!document.contains("terms"))
    fail(fmt::format("at {}: missing; expected an object", Pointer(root / "terms")));
  if (errors_.size() != errorsBefore) return false;
  // Done after the loop, so the result doesn't depend on whether the flag or the terms were read
  // first.
  if (table.rightToLeft)
    for (auto& [term, text] : table.terms) text = ToDisplayOrder(text);
  return true;
}

// A missing folder counts as success with no languages, while an error in any file fails the load
// and leaves no tables at all, not even those of an earlier load.
bool Localization::Load(const fs::path& contentDir) {
  errors_.clear();
  const fs::path folder = contentDir / "localization";
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    tables_.clear();
    current_.clear();
    log_.LogWarning(fmt::format("localization: no folder {}; no language is loaded", folder.string()));
    return true;
  }
  std::vector<fs::path> files;
  // The error_code forms keep a listing failure from throwing; it ends the loop and is reported
  // below.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (std::error_code entry; it->path().extension() == ".json" && !it->is_directory(entry))
      files.push_back(it->path());  // a pipe or a broken link is reported by ReadTable, not skipped
  if (ec) errors_.push_back(fmt::format("localization: cannot list {}: {}", folder.string(), ec.message()));
  // Directory order is unspecified; sorting gives the errors a stable order.
  std::sort(files.begin(), files.end());

  std::unordered_map<std::string, Table> loaded;
  for (const fs::path& file : files) {
    Table table;
    if (ReadTable(file, "localization/" + file.filename().string(), table))
      loaded.emplace(file.stem().string(), std::move(table));
  }
  if (!errors_.empty()) {
    for (const std::string& error : errors_) log_.LogError(error);
    tables_.clear();
    current_.clear();
    return false;
  }
  tables_ = std::move(loaded);
  // New tables may lack other terms, so missing ones are reported afresh.
  reportedMissing_.clear();
  // A language chosen earlier survives a reload if its table still exists. Otherwise English is
  // taken, then the first name in sorted order.
  if (!tables_.count(current_)) {
    const std::vector<std::string> names = Languages();
    current_ = tables_.count("English") ? "English" : names.empty() ? "" : names.front();
  }
  return true;
}

std::vector<std::string> Localization::Languages() const {
  std::vector<std::string> names;
  for (const auto& [name, table] : tables_) names.push_back(name);
  // The map has no fixed order, and Load relies on the first name being the same each time.
  std::sort(names.begin(), names.end());
  return names;
}

bool Localization::SetLanguage(const std::string& name) {
  if (!tables_.count(name)) {
    log_.LogWarning(fmt::format("localization: no language '{}'; staying with '{}'", name, current_));
    return false;
  }
  current_ = name;
  return true;
}

bool Localization::IsRightToLeft() const {
  auto found = tables_.find(current_);
  // With no table loaded the answer is false.
  return found != tables_.end() && found->second.rightToLeft;
}

// A missing term is returned as it stands, so the caller still has something to show.
std::string Localization::Translate(const std::string& term) {
  auto table = tables_.find(current_);
  if (table != tables_.end()) {
    auto text = table->second.terms.find(term);
    if (text != table->second.terms.end()) return text->second;
  }
  // The insertion succeeds only the first time, so each pair of language and term is logged once
  // until the next successful load that finds the folder.
  if (reportedMissing_.emplace(current_, term).second) {
    if (table == tables_.end())
      log_.LogWarning(fmt::format("localization: no language loaded to translate '{}'", term));
    else
      log_.LogWarning(fmt::format("localization: no '{}' term in {}", term, current_));
  }
  return term;
}

// Unlike Translate, this neither logs nor marks the term as reported.
bool Localization::HasTerm(const std::string& term) const {
  const auto table = tables_.find(current_);
  return table != tables_.end() && table->second.terms.count(term) > 0;
}

}  // namespace engine
