// libFuzzer target for every reader of designer and saved JSON. The first byte picks what the rest
// is read as; the content folder around it is a copy of the shipped one, so references and
// placements resolve against real templates and data assets.
//
// Any crash, sanitizer report, uncaught exception or hang is a finding; errors in the document
// are the expected outcome and ignored.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "core/PlayerData.h"
#include "platform/content/Content.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"
#include "platform/services/DebugLog.h"
#include "platform/services/Localization.h"
#include "platform/services/ProgressDatabase.h"
#include "platform/services/SaveFileStore.h"

namespace {

namespace fs = std::filesystem;

enum Kind : std::uint8_t { kScene, kTemplate, kDataAsset, kLocalization, kSavedDocument, kKinds };

const fs::path& ContentCopy() {
  static const fs::path root = [] {
    const fs::path dir = fs::temp_directory_path() / ("grenadier-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::copy(GRENADIER_FUZZ_CONTENT, dir, fs::copy_options::recursive);
    fs::create_directories(dir / "localization");
    std::atexit([] { std::error_code ec; fs::remove_all(ContentCopy(), ec); });
    return dir;
  }();
  return root;
}

void Write(const fs::path& file, const std::uint8_t* data, size_t size) {
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                static_cast<std::streamsize>(size));
}

// One runtime for the whole run (building one per input costs more than reading the input); each
// input gets a fresh Content, whose templates go with it.
engine::Runtime& SharedRuntime() {
  static engine::Runtime* runtime = [] {
    engine::RuntimeOptions options;
    options.contentDir = ContentCopy().string();
    return new engine::Runtime(options);
  }();
  return *runtime;
}

void ReadSavedDocument(engine::Runtime& runtime, const std::string& text) {
  // The raw bytes as another client might have left them, then the game's own load and save.
  engine::DebugLog log;
  engine::ProgressDatabase database(engine::ProgressDatabase::kInMemory, log);
  database.Execute("INSERT INTO saves(key, document) VALUES(?1, ?2)", {game::PlayerData::kSaveKey, text}, "seed");
  engine::SaveFileStore saves(database);
  const auto document = saves.Load(game::PlayerData::kSaveKey);
  saves.Save(game::PlayerData::kSaveKey, document.value_or(nlohmann::json::object()));

  if (document) runtime.saves().Save(game::PlayerData::kSaveKey, *document);
  game::PlayerData data;
  data.Load();
  data.Save();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const Kind kind = static_cast<Kind>(data[0] % kKinds);
  ++data;
  --size;
  engine::Runtime& runtime = SharedRuntime();
  runtime.log().Clear();
  if (kind == kSavedDocument) {
    ReadSavedDocument(runtime, std::string(reinterpret_cast<const char*>(data), size));
    return 0;
  }
  const fs::path& root = ContentCopy();
  static const char* const kFiles[] = {"scenes/Fuzz.json", "templates/Fuzz.json", "data/Fuzz.json",
                                       "localization/English.json"};
  Write(root / kFiles[kind], data, size);
  {
    engine::Content content(runtime, root.string());
    std::vector<engine::ContentError> errors;
    switch (kind) {
      case kScene: {
        engine::Scene scene(runtime, "Fuzz", -1, engine::Scene::Kind::Templates, engine::LocalPhysicsMode::None);
        content.BuildScene("Fuzz", scene, errors);
        break;
      }
      case kTemplate:
        content.LoadTemplate("templates/Fuzz", errors);
        break;
      case kDataAsset:
        content.LoadAsset("data/Fuzz", errors);
        break;
      default:
        runtime.localization().Load(root);
        break;
    }
    for (const engine::ContentError& e : errors) (void)e.ToString();
  }
  fs::remove(root / kFiles[kind]);
  return 0;
}
