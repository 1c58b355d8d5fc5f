// Runs one turn on a phrase base written by make_phrase_base, for counting
// its instructions under callgrind (toggle collection on Dialogue::Say):
//   one_turn DIR learn        a learning turn: a new key, the phrase filed
//                             into W1 and recorded under the last key line
//   one_turn DIR lookup-last  an answer from the last key line
// The working store starts empty, so the turn parses the knowledge file, as
// after another program has changed it; the turn bench times the same turn.
// The base in DIR is changed by a learning turn.
#include <cstdio>
#include <exception>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "text/cp1251.h"
#include "base/file_system.h"
#include "app/memory_reuse.h"
#include "engine/dialogue.h"
#include "engine/random_source.h"
#include "fixed_date_time.h"

namespace {

std::map<std::string, std::string> ReadInfo(const std::filesystem::path& file) {
  std::map<std::string, std::string> info;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const auto equals = line.find('=');
    if (equals != std::string::npos) info[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return info;
}

}  // namespace

int main(int argc, char** argv) {
  // As the programs do: large buffers are reused, not mapped afresh.
  besedka::KeepFreedMemoryForReuse();
  const std::string mode = argc == 3 ? argv[2] : "";
  if (mode != "learn" && mode != "lookup-last") {
    std::fprintf(stderr, "usage: one_turn DIR learn|lookup-last\n");
    return 2;
  }
  try {
    const std::filesystem::path root = argv[1];
    auto info = ReadInfo(root / "base.info");
    auto files = besedka::MakeDiskFileSystem(root);
    auto random = besedka::MakeClockRandomSource();
    besedka::test_support::FixedDateTime clock;
    besedka::Dialogue dialogue(*files, *random, clock);
    std::string input;
    if (mode == "learn") {
      const std::string prev_reply = besedka::Utf8ToCp1251(info["last_shown"]);
      dialogue.MutableState().prev_reply = prev_reply;
      input = besedka::Utf8ToCp1251("расскажи ещё что-нибудь про номер 1");
    } else {
      input = besedka::Utf8ToCp1251(info["last_input"]);
    }
    const besedka::SayOutcome outcome = dialogue.Say(input);
    if (!outcome.completed) {
      std::fprintf(stderr, "one_turn: %s\n", outcome.error.c_str());
      return 1;
    }
    std::printf("%s\n", besedka::Cp1251ToUtf8(dialogue.State().reply).c_str());
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "one_turn: %s\n", failure.what());
    return 1;
  }
}
