// The key lines found through the index are those the plain scan finds:
// the scanner's quirks in a table, then random bases, inputs and changes.
#include "engine/key_search.h"

#include <random>

#include "engine/phrase_base_store.h"
#include "engine_fixture.h"

namespace besedka::engine_test {
namespace {

using besedka::test_support::MemoryFileSystem;

struct SearchCase {
  const char* what;
  Lines words;  // line 0 first
  std::string input;
  int answering;  // the line that answers, or -1
};

TEST(KeySearchTest, TheIndexKeepsTheScannersQuirks) {
  const std::string long_key(300, 'x');
  const SearchCase cases[] = {
      {"АБ is not found in ААБ", W({"Фразы", "АБ^Да;", "Б^Нет;"}), "ААБ"_w, 2},
      {"a key without replies is passed over", W({"Фразы", "ПРИВЕТ^", "ПРИВ^Да;"}),
       "ПРИВЕТ"_w, 2},
      {"line 0 is never a key", W({"ПРИВЕТ^Да;", "ПРИВЕТ^Нет;"}), "ПРИВЕТ"_w, 1},
      {"the first of equal keys", W({"Фразы", "А^1;", "Б^2;", "А^3;"}), "БА"_w, 1},
      {"file order, not the place in the input", W({"Фразы", "ДЕЛА^1;", "КАК^2;"}),
       "КАК ДЕЛА"_w, 1},
      {"a caret at index 0 belongs to the key", W({"Фразы", "^А^1;"}), "Б^А"_w, 1},
      {"a line without a caret", W({"Фразы", "ПРИВЕТ", "", "^"}), "ПРИВЕТ"_w, -1},
      {"a key of the whole input", W({"Фразы", "КАК ДЕЛА?^1;"}), "КАК ДЕЛА?"_w, 1},
      {"a key longer than the input", W({"Фразы", "КАК ДЕЛА?^1;"}), "КАК ДЕЛА"_w, -1},
      {"a key too long for the index, with an input as long",
       Lines({"t", long_key + "^1;", "x^2;"}), long_key, 1},
  };
  for (const SearchCase& c : cases) {
    MemoryFileSystem memory;
    PhraseBaseStore store(memory);
    store.Add(c.words[0]);
    for (std::size_t i = 1; i < c.words.size(); ++i) store.Add(c.words[i]);
    EXPECT_EQ(FirstAnsweringLine(store, c.input), c.answering) << c.what;
    EXPECT_EQ(FirstAnsweringLineByScan(store.Lines(), c.input), c.answering) << c.what;
  }
}

// Lines and inputs over a few letters, so that keys overlap, repeat and
// stand in one another; the changes are those the program and others make:
// a new key line, a key line extended and moved to the end, a line removed
// anywhere (line 0 too), and the file changed by another program.
TEST(KeySearchTest, FindsWhatThePlainScanFindsOnRandomBases) {
  const std::string letters = "АБВ ^;."_w;
  std::mt19937 random(26);
  auto pick = [&random](std::size_t n) {
    return static_cast<std::size_t>(random() % static_cast<unsigned>(n));
  };
  auto text = [&](std::size_t most) {
    std::string made;
    for (std::size_t n = pick(most + 1); n > 0; --n) made += letters[pick(letters.size())];
    return made;
  };
  auto key_line = [&]() {
    std::string line = text(4);
    if (line.empty()) line = "А"_w;
    line += '^';
    for (std::size_t n = pick(3); n > 0; --n) line += text(3) + ";";
    return line;
  };
  MemoryFileSystem memory;
  PhraseBaseStore store(memory);
  int compared = 0, found = 0;
  for (int step = 0; step < 6000; ++step) {
    switch (pick(8)) {
      case 0:
      case 1:
        store.Add(pick(6) == 0 ? text(6) : key_line());
        break;
      case 2: {
        const int i = static_cast<int>(pick(static_cast<std::size_t>(store.Count()) + 1));
        const std::string line = store.Get(i);
        store.Delete(i);
        if (pick(2) == 0) store.Add(line + text(3) + ";");
        break;
      }
      case 3: {
        std::string content;
        for (std::size_t n = pick(40); n > 0; --n) content += key_line() + "\r\n";
        memory.Put("Base\\Words.Dat", content);
        store.LoadFromFile("Base\\Words.Dat");
        break;
      }
      default: {
        std::string input;
        if (store.Count() > 1 && pick(2) == 0) {
          const std::string& line = store.Get(static_cast<int>(pick(store.Count())));
          input = text(2) + line.substr(0, line.find('^', 1)) + text(2);
        } else {
          input = text(8);
        }
        if (input.empty()) break;
        const int expected = FirstAnsweringLineByScan(store.Lines(), input);
        ASSERT_EQ(FirstAnsweringLine(store, input), expected) << "step " << step;
        ASSERT_EQ(FirstLineWithKey(store, input), FirstLineWithKeyByScan(store.Lines(), input))
            << "step " << step;
        ++compared;
        if (expected >= 0) ++found;
      }
    }
  }
  // The comparison meant something: many inputs were answered, many not.
  EXPECT_GT(found, compared / 4);
  EXPECT_GT(compared - found, compared / 10);
}

}  // namespace
}  // namespace besedka::engine_test
