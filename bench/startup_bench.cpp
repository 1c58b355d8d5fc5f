// Start-up of the window in the program's own process, on the real disk:
// from building the main window to the phrase count painted in the status
// bar, with knowledge files of 100,000 key lines and of none, against the
// time to read the file and the time Qt takes to paint an empty main window.
// Goal: start-up within twice the read plus the empty window.
//
// Run it on a real display (scripts/bench starts Xvfb); with no display it
// falls back to Qt's offscreen platform. Unlike the programs, it leaves the
// allocator's settings alone: memory freed by one start-up goes back to the
// system, so the next one meets fresh pages, as a new process does.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>

#include "base/file_system.h"
#include "engine/dialogue.h"
#include "engine/random_source.h"
#include "generated_base.h"
#include "log/date_time_source.h"
#include "qt/error_reporter.h"
#include "qt/main_window.h"

namespace besedka {
namespace {

namespace fs = std::filesystem;

class RecordingReporter : public ErrorReporter {
 public:
  void ShowError(QWidget*, const QString& message) override { errors_ += message + "\n"; }
  const QString& errors() const { return errors_; }

 private:
  QString errors_;
};

// Notes the first paint of a widget, optionally only once it shows text.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(QLabel* label = nullptr) : label_(label) {}
  bool painted() const { return painted_; }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && (label_ == nullptr || !label_->text().isEmpty())) {
      painted_ = true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QLabel* label_;
  bool painted_ = false;
};

// Handles events until the watch has seen its paint; false after 30 s.
bool RunUntilPainted(const PaintWatch& watch) {
  QElapsedTimer clock;
  clock.start();
  while (!watch.painted()) {
    if (clock.elapsed() > 30000) return false;
    QApplication::processEvents(QEventLoop::AllEvents);
  }
  return true;
}

// Working folders holding a generated base, by key lines; 0 is a base whose
// knowledge file is empty.
std::map<int, fs::path>& Folders() {
  static std::map<int, fs::path> folders;
  return folders;
}

const fs::path& FolderOfSize(int keys) {
  auto it = Folders().find(keys);
  if (it != Folders().end()) return it->second;
  const fs::path root = bench::MakeTemporaryFolder("besedka-startup");
  bench::WriteBaseFolder(root, bench::GenerateLines(keys == 0 ? 2 : keys));
  if (keys == 0) bench::WriteRaw(root / "Base" / "Words.Dat", "");
  return Folders().emplace(keys, root).first->second;
}

// From the program's collaborators to the count painted in the status bar.
void BM_StartUp(benchmark::State& state) {
  const fs::path& root = FolderOfSize(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::unique_ptr<FileSystem> files = MakeDiskFileSystem(root);
    std::unique_ptr<RandomSource> random = MakeClockRandomSource();
    std::unique_ptr<DateTimeSource> clock = MakeSystemDateTimeSource();
    Dialogue dialogue(*files, *random, *clock);
    RecordingReporter errors;
    auto window = std::make_unique<MainWindow>(dialogue, errors,
                                               [&root] { return MakeDiskFileSystem(root); });
    auto* count = window->findChild<QLabel*>(QStringLiteral("LearnedCountPanel"));
    PaintWatch watch(count);
    count->installEventFilter(&watch);
    window->show();
    const bool painted = RunUntilPainted(watch);

    state.PauseTiming();
    if (!painted) state.SkipWithError("the count was never painted");
    if (!errors.errors().isEmpty()) state.SkipWithError(errors.errors().toStdString().c_str());
    count->removeEventFilter(&watch);
    window.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["file_bytes"] =
      static_cast<double>(fs::file_size(root / "Base" / "Words.Dat"));
}
BENCHMARK(BM_StartUp)->Arg(100000)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// What Qt takes to paint an empty main window of the program's size.
void BM_EmptyWindow(benchmark::State& state) {
  for (auto _ : state) {
    auto window = std::make_unique<QMainWindow>();
    window->resize(569, 407);
    PaintWatch watch;
    window->installEventFilter(&watch);
    window->show();
    const bool painted = RunUntilPainted(watch);

    state.PauseTiming();
    if (!painted) state.SkipWithError("the window was never painted");
    window->removeEventFilter(&watch);
    window.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EmptyWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// The floor: the knowledge file's bytes read once.
void BM_ReadFile(benchmark::State& state) {
  const fs::path& root = FolderOfSize(static_cast<int>(state.range(0)));
  std::string buffer;
  bench::ReadRawInto(root / "Base" / "Words.Dat", buffer);  // the buffer's pages, once
  for (auto _ : state) {
    bench::ReadRawInto(root / "Base" / "Words.Dat", buffer);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["file_bytes"] = static_cast<double>(buffer.size());
}
BENCHMARK(BM_ReadFile)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace besedka

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
      std::getenv("QT_QPA_PLATFORM") == nullptr) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication application(argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  for (auto& [keys, root] : besedka::Folders()) {
    std::error_code error;
    std::filesystem::remove_all(root, error);
  }
  benchmark::Shutdown();
  return 0;
}
