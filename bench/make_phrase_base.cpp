// Writes a generated phrase base for the benchmarks that run whole programs:
//   make_phrase_base DIR KEYS        a knowledge file of KEYS key lines
//   make_phrase_base DIR --bytes N   one of about N bytes of Rich Text
// DIR/Base receives the files; DIR/base.info describes them, one
// "name=value" a line (texts in UTF-8), for the scripts that use them.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>

#include "text/cp1251.h"
#include "rich_text/rich_text.h"
#include "generated_base.h"
#include "rich_text_of.h"

namespace {

// Key lines for a knowledge file of about the given size: the mean size of
// a line, from a sample, scaled.
int KeysForBytes(long long bytes) {
  constexpr int kSample = 10000;
  const besedka::bench::BaseLines sample = besedka::bench::GenerateLines(kSample);
  const double per_key =
      static_cast<double>(besedka::test_support::RichTextOf(sample.words).size()) / kSample;
  return static_cast<int>(static_cast<double>(bytes) / per_key);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    int keys = 0;
    if (argc == 3) {
      keys = std::atoi(argv[2]);
    } else if (argc == 4 && std::string(argv[2]) == "--bytes") {
      keys = KeysForBytes(std::atoll(argv[3]));
    }
    if (keys < 2) {
      std::fprintf(stderr, "usage: make_phrase_base DIR KEYS | make_phrase_base DIR --bytes N\n");
      return 2;
    }
    namespace bench = besedka::bench;
    const bench::fs::path root = argv[1];
    const bench::BaseLines lines = bench::GenerateLines(keys);
    const bench::BaseFiles files = bench::WriteBaseFolder(root, lines);
    std::ofstream info(root / "base.info");
    info << "keys=" << keys << "\n"
         << "lines=" << lines.words.size() << "\n"
         << "words_bytes=" << files.words.size() << "\n"
         << "decoded_bytes=" << bench::DecodedBytes(lines.words) << "\n"
         << "first_input=" << besedka::Cp1251ToUtf8(lines.first_input) << "\n"
         << "last_input=" << besedka::Cp1251ToUtf8(lines.last_input) << "\n"
         << "last_shown=" << besedka::Cp1251ToUtf8(lines.last_shown) << "\n";
    if (!info) throw std::runtime_error("cannot write base.info");
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "make_phrase_base: %s\n", failure.what());
    return 1;
  }
}
