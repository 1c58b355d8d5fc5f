// The working stores: every load reads the file, and gives exactly what a
// plain line store would give, whether or not it parses.
#include "engine/phrase_base_store.h"

#include <random>

#include "engine_fixture.h"

namespace besedka::engine_test {
namespace {

using besedka::test_support::MemoryFileSystem;

TEST(PhraseBaseStoreTest, ReloadAfterSaveReadsTheFileAndKeepsTheLines) {
  MemoryFileSystem memory;
  FaultFileSystem files(memory);
  memory.Put("Base\\Words.Dat", CrLfLines(W({"Фразы", "ПРИВЕТ^Да.;"})));
  PhraseBaseStore store(files);
  store.LoadFromFile("Base\\Words.Dat");
  store.Add("ПОКА.^"_w);
  store.SaveToFile("Base\\Words.Dat");
  store.LoadFromFile("Base\\Words.Dat");
  store.LoadFromFile("Base\\Words.Dat");
  EXPECT_EQ(store.Lines(), W({"Фразы", "ПРИВЕТ^Да.;", "ПОКА.^"}));
  EXPECT_EQ(files.calls(), Lines({"read Base\\Words.Dat", "replace Base\\Words.Dat",
                                "read Base\\Words.Dat",
                                "read Base\\Words.Dat"}));
}

TEST(PhraseBaseStoreTest, SeesAChangeMadeByAnotherProgram) {
  MemoryFileSystem memory;
  PhraseBaseStore store(memory);
  memory.Put("Base\\W1.Dat", "Ab\r\n");
  store.LoadFromFile("Base\\W1.Dat");
  memory.Put("Base\\W1.Dat", "Ac\r\n");  // same size, other bytes
  store.LoadFromFile("Base\\W1.Dat");
  EXPECT_EQ(store.Get(0), "Ac");
}

TEST(PhraseBaseStoreTest, ChangedLinesAreNotTakenForTheFile) {
  MemoryFileSystem memory;
  PhraseBaseStore store(memory);
  memory.Put("Base\\W1.Dat", "A\r\n");
  store.LoadFromFile("Base\\W1.Dat");
  store.Add("B");
  store.LoadFromFile("Base\\W1.Dat");
  EXPECT_EQ(store.Lines(), Lines({"A"}));
}

// Only the file the store holds can be unchanged: another file is parsed in
// its one read, and the held file, found changed, is read again to parse.
TEST(PhraseBaseStoreTest, ReadsAFileTwiceOnlyWhenItsHeldContentChanged) {
  MemoryFileSystem memory;
  FaultFileSystem files(memory);
  memory.Put("Base\\W1.Dat", "A\r\n");
  memory.Put("Base\\W2.Dat", "B\r\n");
  PhraseBaseStore store(files);
  store.LoadFromFile("Base\\W1.Dat");
  store.LoadFromFile("Base\\W2.Dat");
  store.LoadFromFile("Base\\w2.dat");
  EXPECT_EQ(files.calls(), Lines({"read Base\\W1.Dat", "read Base\\W2.Dat",
                                "read Base\\w2.dat"}));
  files.ClearCalls();
  memory.Put("Base\\W2.Dat", "C\r\n");
  store.LoadFromFile("Base\\W2.Dat");
  EXPECT_EQ(store.Lines(), Lines({"C"}));
  EXPECT_EQ(files.calls(), Lines({"read Base\\W2.Dat", "read Base\\W2.Dat"}));
}

// With the stamps of the file system: an unchanged settled stamp costs no
// read; an unsettled one costs a read to be sure, after which the stamp is
// trusted; any write gives a new stamp. A same-size write within one tick
// keeps the stamp: it is seen only while stamps are unsettled. The stamp of
// the store's own save is trusted.
TEST(PhraseBaseStoreTest, ReadsOnlyWhenTheStampChangedOrWasNotSettled) {
  MemoryFileSystem memory;
  memory.Put("Base\\W1.Dat", "Ab\r\n");
  PhraseBaseStore store(memory);
  store.LoadFromFile("Base\\W1.Dat");
  const int after_first = memory.reads();
  store.LoadFromFile("Base\\w1.dat");
  EXPECT_EQ(memory.reads(), after_first);

  memory.Put("Base\\W1.Dat", "Ab\r\n");  // a new file, same bytes
  store.LoadFromFile("Base\\W1.Dat");
  EXPECT_EQ(memory.reads(), after_first + 1);

  memory.PutKeepingStamp("Base\\W1.Dat", "Ac\r\n");
  store.LoadFromFile("Base\\W1.Dat");
  EXPECT_EQ(store.Get(0), "Ab") << "a settled stamp is trusted";

  memory.SetUnsettled();
  memory.Put("Base\\W1.Dat", "Ad\r\n");
  store.LoadFromFile("Base\\W1.Dat");
  memory.PutKeepingStamp("Base\\W1.Dat", "Ae\r\n");
  store.LoadFromFile("Base\\W1.Dat");
  EXPECT_EQ(store.Get(0), "Ae") << "an unsettled stamp is not";

  // A save's own stamp is trusted, unsettled though it is.
  store.Add("B");
  store.SaveToFile("Base\\W1.Dat");
  const int after_save = memory.reads();
  store.LoadFromFile("Base\\W1.Dat");
  store.LoadFromFile("Base\\W1.Dat");
  EXPECT_EQ(memory.reads(), after_save);
  EXPECT_EQ(store.Lines(), Lines({"Ae", "B"}));
}

// The file held before a short one is kept aside: loaded again unchanged,
// it costs no read; changed meanwhile, it is parsed afresh; lines changed
// before the other load are not kept. A file of like size is not kept.
TEST(PhraseBaseStoreTest, TheFileHeldBeforeAShortOneComesBackWithoutARead) {
  MemoryFileSystem memory;
  memory.Put("Base\\Words.Dat", "K^R;\r\nKEY^A reply of some length;\r\n");
  memory.Put("Base\\Pause.Dat", "P\r\n");
  memory.Put("Base\\W1.Dat", "Another file of about the same size.\r\n");
  PhraseBaseStore store(memory);
  store.LoadFromFile("Base\\Words.Dat");
  store.LoadFromFile("Base\\Pause.Dat");
  const int reads = memory.reads();
  store.LoadFromFile("Base\\Words.dat");
  store.LoadFromFile("Base\\Pause.Dat");
  EXPECT_EQ(memory.reads(), reads);
  EXPECT_EQ(store.Lines(), Lines({"P"}));

  memory.Put("Base\\Words.Dat", "L^S;\r\n");
  store.LoadFromFile("Base\\Words.Dat");
  EXPECT_EQ(store.Lines(), Lines({"L^S;"}));

  store.Add("M^");
  store.LoadFromFile("Base\\Pause.Dat");
  store.LoadFromFile("Base\\Words.Dat");
  EXPECT_EQ(store.Lines(), Lines({"L^S;"}));

  memory.Put("Base\\Words.Dat", "K^R;\r\nKEY^A reply of some length;\r\n");
  store.LoadFromFile("Base\\Words.Dat");
  store.LoadFromFile("Base\\W1.Dat");
  const int before_like_size = memory.reads();
  store.LoadFromFile("Base\\Words.Dat");
  EXPECT_EQ(memory.reads(), before_like_size + 1);
}

TEST(PhraseBaseStoreTest, FailedLoadsReportTheLineStoreErrorWithoutRetrying) {
  MemoryFileSystem memory;
  FaultFileSystem files(memory);
  memory.Put("Base\\W1.Dat", "A\r\n");
  PhraseBaseStore store(files);
  store.LoadFromFile("Base\\W1.Dat");
  files.ClearCalls();
  files.FailNthRead("Base\\W1.Dat", 1, ReadStatus::kReadFailed);
  try {
    store.LoadFromFile("Base\\W1.Dat");
    ADD_FAILURE() << "no error";
  } catch (const StoreError& error) {
    EXPECT_STREQ(error.what(), "Failed to Load Stream");
  }
  EXPECT_EQ(files.calls().size(), 1u);
  try {
    store.LoadFromFile("Base\\X.Dat");
    ADD_FAILURE() << "no error";
  } catch (const StoreError& error) {
    EXPECT_STREQ(error.what(), "Cannot open file Base\\X.Dat");
  }
  EXPECT_EQ(store.Lines(), Lines({"A"}));
  memory.SetReadOnly("Base\\W1.Dat");
  store.Add("B");
  try {
    store.SaveToFile("Base\\W1.Dat");
    ADD_FAILURE() << "no error";
  } catch (const StoreError& error) {
    EXPECT_STREQ(error.what(), "Cannot create file Base\\W1.Dat");
  }
}

// Random sequences of loads, saves, changes and changes by another program,
// applied both to a working store and to a plain line store over a twin file
// system: after every step both hold the same lines and the files the same
// bytes. The texts include line breaks, which do not survive a save.
TEST(PhraseBaseStoreTest, BehavesAsAPlainLineStore) {
  const std::vector<std::string> texts = {
      "ПРИВЕТ.^"_w, "КАК ДЕЛА?^Хорошо.;"_w, "", " ", "{\\rtf1 x}", "a\rb", "a\nb",
      "\r", "a\r\nb", "\\par", "Ёлка}{"_w, std::string(300, 'x')};
  const std::vector<std::string> names = {"Base\\Words.Dat", "Base\\W1.Dat"};
  MemoryFileSystem ours_disk, plain_disk;
  PhraseBaseStore ours(ours_disk);
  LineStore plain(&plain_disk);
  std::mt19937 random(7);
  auto pick = [&random](std::size_t n) {
    return static_cast<std::size_t>(random() % static_cast<unsigned>(n));
  };
  for (int step = 0; step < 3000; ++step) {
    const std::string& name = names[pick(names.size())];
    const std::string& text = texts[pick(texts.size())];
    std::string what;
    switch (pick(6)) {
      case 0:
      case 1: {
        what = "load";
        std::string ours_error, plain_error;
        try { ours.LoadFromFile(name); } catch (const StoreError& e) { ours_error = e.what(); }
        try { plain.LoadFromFile(name); } catch (const StoreError& e) { plain_error = e.what(); }
        ASSERT_EQ(ours_error, plain_error) << step;
        break;
      }
      case 2:
        what = "save";
        ours.SaveToFile(name);
        plain.SaveToFile(name);
        break;
      case 3:
        what = "add";
        ours.Add(text);
        plain.Add(text);
        break;
      case 4: {
        what = "delete";
        const int i = static_cast<int>(pick(4));
        ours.Delete(i);
        plain.Delete(i);
        break;
      }
      case 5: {
        what = "another program";
        std::string content;
        for (int lines = static_cast<int>(pick(3)); lines > 0; --lines) {
          content += texts[pick(texts.size())] + "\r\n";
        }
        ours_disk.Put(name, content);
        plain_disk.Put(name, content);
        break;
      }
    }
    ASSERT_EQ(ours.Lines(), plain.Lines()) << "step " << step << ": " << what;
    for (const std::string& file : names) {
      ASSERT_EQ(ours_disk.Contents(file), plain_disk.Contents(file)) << step;
    }
  }
}

}  // namespace
}  // namespace besedka::engine_test

namespace besedka::engine_test {
namespace {

// The set of lines answers as the scan from line 1 does, before and after it
// is made, through adds, removals, line 0's own text and repeated lines.
TEST(PhraseBaseStoreTest, TheLinesSetAnswersAsTheScanFromLineOne) {
  MemoryFileSystem memory;
  memory.Put("Base\\W1.Dat", "Да.\r\nНет.\r\nДа.\r\nМожет быть.\r\n");
  PhraseBaseStore store(memory);
  store.LoadFromFile("Base\\W1.Dat");
  std::mt19937 random(5);
  const Lines texts = {"Да.", "Нет.", "Может быть.", "Ага.", ""};
  for (int step = 0; step < 400; ++step) {
    const std::string& text = texts[random() % texts.size()];
    bool scanned = false;
    for (int i = 1; i < store.Count(); ++i) scanned = scanned || store.Get(i) == text;
    ASSERT_EQ(store.HoldsLineAfterFirst(text), scanned) << "step " << step << ": " << text;
    if (random() % 3 == 0 && store.Count() > 0) {
      store.Delete(static_cast<int>(random() % static_cast<unsigned>(store.Count())));
    } else {
      store.Add(texts[random() % texts.size()]);
    }
  }
}

}  // namespace
}  // namespace besedka::engine_test
