// besedka.exe: the program's window on Windows. The real collaborators, the
// main window, the event loop; the phrase base is "Base" under the folder
// the program is started in.
#include <windows.h>
#include <ole2.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "base/file_system.h"
#include "base/journaled_base.h"
#include "app/memory_reuse.h"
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
  // Kept with the journal of learning turns, folded into the files when the
  // window closes.
  besedka::JournaledBase base(besedka::MakeDiskFileSystem(working_dir));
  const std::unique_ptr<besedka::RandomSource> random = besedka::MakeClockRandomSource();
  const std::unique_ptr<besedka::DateTimeSource> clock = besedka::MakeSystemDateTimeSource();
  besedka::Dialogue dialogue(base.files(), *random, *clock);
  besedka::MessageBoxErrorBox errors;

  int status = 0;
  {
    // Each job of the knowledge windows gets a file system of its own.
    besedka::KnowledgeWiring knowledge;
    knowledge.make_files = [working_dir] {
      return besedka::MakeJournaledFileSystem(besedka::MakeDiskFileSystem(working_dir));
    };
    besedka::MainWindow window(dialogue, errors, instance, std::move(knowledge));
    if (window.Handle() == nullptr) {
      // No desktop to show it on: said where it can be heard, not waited for.
      const DWORD code = GetLastError();
      const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
      const std::string line =
          "besedka: cannot make the window (error " + std::to_string(code) + ")\n";
      DWORD written = 0;
      if (err != nullptr && err != INVALID_HANDLE_VALUE) {
        WriteFile(err, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
      }
      status = 1;
    } else {
      window.Show(show_command);
      status = window.RunEvents();
    }
  }
  OleUninitialize();
  return status;
}
