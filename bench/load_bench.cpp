// Loading a 10 MB knowledge file in the program's own process: the line
// store's load of the Rich Text file (read and parse) against a plain read of
// the same bytes, and against the load of the same lines kept as plain text,
// in Windows-1251 and in UTF-8 as today's editors save it.
// Goal: the Rich Text load within 4x the plain read. The comparison with
// other Rich Text readers, run as whole commands, is in scripts/bench.
//
//   load_bench [--base=DIR] [benchmark flags]
// DIR holds a phrase base written by make_phrase_base (scripts/bench passes
// the one it gives the other readers); without it a base of about 10 MB is
// generated here.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "text/cp1251.h"
#include "base/file_system.h"
#include "app/memory_reuse.h"
#include "base/line_store.h"
#include "base/plain_text.h"
#include "rich_text/rich_text.h"
#include "generated_base.h"

namespace besedka {
namespace {

namespace fs = std::filesystem;

struct Corpus {
  fs::path root;           // holds Base/Words.Dat, and Base/Words.txt after setup
  bool generated = false;  // root is ours to remove
  std::string rich;        // the bytes of Words.Dat
  std::string plain;       // the same lines as CR LF text
  std::string utf8;        // the same text in UTF-8, without a mark
};

Corpus& TheCorpus() {
  static Corpus corpus;
  return corpus;
}

void Prepare(Corpus& corpus) {
  if (corpus.root.empty()) {
    corpus.root = bench::MakeTemporaryFolder("besedka-load");
    corpus.generated = true;
    // About 10 MB of Rich Text.
    bench::WriteBaseFolder(corpus.root, bench::GenerateLines(36000));
  }
  corpus.rich = bench::ReadRaw(corpus.root / "Base" / "Words.Dat");
  for (const std::string& line : ReadRichTextLines(corpus.rich)) {
    corpus.plain += line;
    corpus.plain += "\r\n";
  }
  bench::WriteRaw(corpus.root / "Base" / "Words.txt", corpus.plain);
  corpus.utf8 = Cp1251ToUtf8(corpus.plain);
  bench::WriteRaw(corpus.root / "Base" / "Words.utf8.txt", corpus.utf8);
}

void Sizes(benchmark::State& state, const std::string& bytes) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
  state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

// The floor: the file's bytes copied out of the page cache into a buffer
// that keeps its capacity.
void BM_ReadFile(benchmark::State& state) {
  const Corpus& corpus = TheCorpus();
  std::string buffer;
  bench::ReadRawInto(corpus.root / "Base" / "Words.Dat", buffer);  // the buffer's pages, once
  for (auto _ : state) {
    bench::ReadRawInto(corpus.root / "Base" / "Words.Dat", buffer);
    benchmark::DoNotOptimize(buffer.data());
  }
  Sizes(state, corpus.rich);
}
BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program's load: the disk file system finds the name ignoring case,
// reads the file, and the store parses the Rich Text into its lines.
void BM_LoadRichText(benchmark::State& state) {
  const Corpus& corpus = TheCorpus();
  std::unique_ptr<FileSystem> files = MakeDiskFileSystem(corpus.root);
  LineStore store(files.get());
  for (auto _ : state) {
    store.LoadFromFile("Base\\Words.Dat");
    benchmark::DoNotOptimize(store.Count());
  }
  Sizes(state, corpus.rich);
  state.counters["lines"] = store.Count();
}
BENCHMARK(BM_LoadRichText)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same lines kept as plain text, loaded by the same store.
void BM_LoadPlainText(benchmark::State& state) {
  const Corpus& corpus = TheCorpus();
  std::unique_ptr<FileSystem> files = MakeDiskFileSystem(corpus.root);
  LineStore store(files.get());
  for (auto _ : state) {
    store.LoadFromFile("Base\\Words.txt");
    benchmark::DoNotOptimize(store.Count());
  }
  Sizes(state, corpus.plain);
}
BENCHMARK(BM_LoadPlainText)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same lines in UTF-8 without a mark: told from Windows-1251 only at
// the end, and then turned into it.
void BM_LoadUtf8Text(benchmark::State& state) {
  const Corpus& corpus = TheCorpus();
  std::unique_ptr<FileSystem> files = MakeDiskFileSystem(corpus.root);
  LineStore store(files.get());
  for (auto _ : state) {
    store.LoadFromFile("Base\\Words.utf8.txt");
    benchmark::DoNotOptimize(store.Count());
  }
  Sizes(state, corpus.utf8);
}
BENCHMARK(BM_LoadUtf8Text)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parse alone, from bytes in memory.
void BM_ParseRichText(benchmark::State& state) {
  const Corpus& corpus = TheCorpus();
  for (auto _ : state) benchmark::DoNotOptimize(ReadRichTextLines(corpus.rich));
  Sizes(state, corpus.rich);
}
BENCHMARK(BM_ParseRichText)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace besedka

int main(int argc, char** argv) {
  // As the programs do: large buffers are reused, not mapped afresh.
  besedka::KeepFreedMemoryForReuse();
  besedka::Corpus& corpus = besedka::TheCorpus();
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--base=", 7) == 0) {
      corpus.root = argv[i] + 7;
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  besedka::Prepare(corpus);
  benchmark::RunSpecifiedBenchmarks();
  std::error_code error;
  if (corpus.generated) {
    std::filesystem::remove_all(corpus.root, error);
  } else {
    std::filesystem::remove(corpus.root / "Base" / "Words.txt", error);
    std::filesystem::remove(corpus.root / "Base" / "Words.utf8.txt", error);
  }
  benchmark::Shutdown();
  return 0;
}
