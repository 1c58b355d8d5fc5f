// besedka.exe: the program's window on Windows. The real collaborators, the
// main window, the event loop; the phrase base is "Base" under the folder
// the program is started in.
#include <windows.h>
#include <ole2.h>

#include <filesystem>
#include <memory>

#include "base/file_system.h"
#include "base/memory_reuse.h"
#include "engine/dialogue.h"
#include "engine/random_source.h"
#include "log/date_time_source.h"
#include "win32/error_box.h"
#include "win32/main_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command) {
  besedka::KeepFreedMemoryForReuse();
  // The Rich Edit's drag and drop and the screen readers' objects need OLE.
  OleInitialize(nullptr);

  std::error_code error;
  const std::filesystem::path working_dir = std::filesystem::current_path(error);
  const std::unique_ptr<besedka::FileSystem> files = besedka::MakeDiskFileSystem(working_dir);
  const std::unique_ptr<besedka::RandomSource> random = besedka::MakeClockRandomSource();
  const std::unique_ptr<besedka::DateTimeSource> clock = besedka::MakeSystemDateTimeSource();
  besedka::Dialogue dialogue(*files, *random, *clock);
  besedka::MessageBoxErrorBox errors;

  int status = 0;
  {
    besedka::MainWindow window(dialogue, errors, instance);
    window.Show(show_command);
    status = window.RunEvents();
  }
  OleUninitialize();
  return status;
}
