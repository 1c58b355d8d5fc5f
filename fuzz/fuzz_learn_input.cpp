// Fuzz target: telling the kind of a file to teach from and reading it
// (Telegram's JSON, WhatsApp's text, besedka's log, plain dialogues in every
// encoding), then teaching what it holds into a small phrase base in memory.
// Whatever the bytes: no fault, utterances hold no line break and no ";",
// each answers an utterance before it, and the knowledge file keeps its
// lines and gains only key lines of the taught shape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "base/line_store.h"
#include "engine/key_line.h"
#include "knowledge/teaching.h"
#include "memory_file_system.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace besedka;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const ReadResult read = ReadSource(in, "input", size);
  if (read.status != RunStatus::kDone) {
    Check(read.status == RunStatus::kFailed && read.error.rfind("input: ", 0) == 0);
    return 0;
  }
  const TeachingSource& source = read.source;
  for (std::size_t i = 0; i < source.utterances.size(); ++i) {
    const Utterance& utterance = source.utterances[i];
    const std::string_view text = source.TextOf(utterance);
    Check(text.find_first_of("\r\n;") == std::string_view::npos);
    Check(utterance.answers == kNone || utterance.answers < i);
    Check(utterance.speaker == kNone || source.speakers.empty() ||
          utterance.speaker < source.speakers.size());
  }

  test_support::MemoryFileSystem files;
  const std::string before = "Title\r\nKEY^Reply.;\r\n";
  files.Put("Base\\Words.Dat", before);
  const TeachResult taught = Teach(files, {source}, {});
  Check(taught.status == RunStatus::kDone);
  LineStore store(&files);
  store.LoadFromFile("Base\\Words.Dat");
  Check(store.Count() >= 2 && store.Get(0) == "Title");
  Check(store.Get(1).rfind("KEY^Reply.;", 0) == 0);
  for (int i = 2; i < store.Count(); ++i) {
    const std::string& line = store.Get(i);
    const std::int32_t caret = CaretIndex(line);
    Check(caret > 0 && line.back() == ';');
    Check(line.find(';') > static_cast<std::size_t>(caret));
  }
  Check(static_cast<std::uint64_t>(store.Count() - 2) == taught.keys_added);
  return 0;
}
