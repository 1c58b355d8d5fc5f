// The program's entry: the real collaborators, the main window, the event loop.
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include <QApplication>
#include <QSocketNotifier>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "base/file_system.h"
#include "base/journaled_base.h"
#include "app/memory_reuse.h"
#include "engine/dialogue.h"
#include "engine/random_source.h"
#include "log/date_time_source.h"
#include "qt/error_reporter.h"
#include "qt/main_window.h"

namespace {

// SIGTERM's one byte, from the handler to the event loop.
int termination_socket[2] = {-1, -1};

void OnTerminate(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(termination_socket[1], &byte, 1);
}

}  // namespace

int main(int argc, char* argv[]) {
  besedka::KeepFreedMemoryForReuse();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("besedka"));
  // Lets docks on Wayland match the window to its menu entry.
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.besedka.Besedka"));
  // Qt's own texts (the file dialog where the desktop offers none of its
  // own, the edit fields' context menus) in the user's language, when Qt's
  // translations are installed.
  QTranslator qt_texts;
  if (qt_texts.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qt_texts);
  }

  // The phrase base is "Base" under the directory the program is started in.
  const std::filesystem::path working_dir = std::filesystem::current_path();
  // Kept with the journal of learning turns, folded into the files when the
  // window closes.
  besedka::JournaledBase base(besedka::MakeDiskFileSystem(working_dir));
  const std::unique_ptr<besedka::RandomSource> random = besedka::MakeClockRandomSource();
  const std::unique_ptr<besedka::DateTimeSource> clock = besedka::MakeSystemDateTimeSource();
  besedka::Dialogue dialogue(base.files(), *random, *clock);
  besedka::MessageBoxErrorReporter errors;

  // The knowledge windows' jobs each get a file system of their own.
  besedka::MainWindow window(dialogue, errors, [working_dir] {
    return besedka::MakeJournaledFileSystem(besedka::MakeDiskFileSystem(working_dir));
  });
  window.show();

  // SIGTERM ends the event loop, so that the base is closed (its journal
  // folded) on the way out; it writes no log block, as a kill never did.
  std::unique_ptr<QSocketNotifier> termination;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, termination_socket) == 0) {
    termination = std::make_unique<QSocketNotifier>(termination_socket[0], QSocketNotifier::Read);
    QObject::connect(termination.get(), &QSocketNotifier::activated, [] { QApplication::quit(); });
    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
  }
  return QApplication::exec();
}
