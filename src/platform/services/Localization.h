#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class DebugLog;

// Term tables, one JSON file a language under <content>/localization/:
//   <Language>.json = {"language": "<Language>", "rightToLeft": false, "terms": {"term": "text", ...}}
// ("rightToLeft" is optional). A right-to-left table's texts are turned to display order once, at
// load (see ToDisplayOrder).
class Localization {
 public:
  explicit Localization(DebugLog& log) : log_(log) {}

  // Replaces whatever was loaded. Strict: a file that is not valid JSON, a missing or mistyped
  // field, an unknown field or a "language" other than the file's name is an error naming the file
  // and the JSON pointer; on any error nothing is loaded, every error is logged and kept in Errors()
  // and the result is false. A missing localization folder loads no language (with a warning).
  // The current language is kept if it is still there, else English, else the first by name.
  bool Load(const std::filesystem::path& contentDir);
  const std::vector<std::string>& Errors() const { return errors_; }
  // Sorted by name.
  std::vector<std::string> Languages() const;

  // False (and a warning) for a language that is not loaded; the current one stays.
  bool SetLanguage(const std::string& name);
  const std::string& CurrentLanguage() const { return current_; }
  bool IsRightToLeft() const;

  // The term's text in the current language; a term it does not know gives the term itself and a
  // warning, once per language and term.
  std::string Translate(const std::string& term);
  // Whether the current language has the term (no warning either way).
  bool HasTerm(const std::string& term) const;

  // Right-to-left text in left-to-right display order: each line's characters reversed by code
  // point, a combining mark kept after its base, runs of digits (with a '.', ',' or ':' between
  // digits) kept in reading order, and brackets mirrored. No bidirectional algorithm beyond that:
  // left-to-right words inside the text are reversed too.
  static std::string ToDisplayOrder(std::string_view logical);

 private:
  struct Table {
    bool rightToLeft = false;
    std::unordered_map<std::string, std::string> terms;
  };

  bool ReadTable(const std::filesystem::path& file, const std::string& shownName, Table& table);

  DebugLog& log_;
  std::unordered_map<std::string, Table> tables_;
  std::string current_;
  std::vector<std::string> errors_;
  std::set<std::pair<std::string, std::string>> reportedMissing_;
};

}  // namespace engine
