// besedka.exe from outside, as a user meets it: started on a copy of the
// starter base, it shows its caption and status texts; phrases typed into
// its input line and said with the button and with Insert are answered in
// the chat view and learned into the files; a farewell closes it and writes
// the log block. Another process, so everything goes through window
// messages, and the texts of other controls through the program's memory.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "text/cp1251.h"
#include "base/file_system.h"
#include "base/line_store.h"
#include "engine/normalize.h"
#include "win32/main_window.h"
#include "text/wide_text.h"
#include "window/input_line.h"

namespace besedka::win32_test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

std::wstring Wide(std::string_view utf8) { return Cp1251ToWide(Utf8ToCp1251(utf8)); }

// Waits until ready() holds, for at most 30 seconds; whether it did.
bool WaitFor(const std::function<bool()>& ready) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return true;
}

// A buffer in the memory of the process that owns a window, for the
// messages whose pointers Windows does not carry across processes.
class RemoteBuffer {
 public:
  RemoteBuffer(HWND window, std::size_t bytes) : bytes_(bytes) {
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE,
                           process_id);
    address_ = VirtualAllocEx(process_, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  }
  ~RemoteBuffer() {
    VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    CloseHandle(process_);
  }
  LPARAM Address() const { return reinterpret_cast<LPARAM>(address_); }
  void Write(const void* data, std::size_t size) {
    WriteProcessMemory(process_, address_, data, std::min(size, bytes_), nullptr);
  }
  void Read(void* data, std::size_t size) const {
    ReadProcessMemory(process_, address_, data, std::min(size, bytes_), nullptr);
  }

 private:
  std::size_t bytes_;
  HANDLE process_ = nullptr;
  void* address_ = nullptr;
};

std::wstring StatusPanel(HWND status_bar, int panel) {
  RemoteBuffer buffer(status_bar, 1024 * sizeof(wchar_t));
  const wchar_t empty = L'\0';
  buffer.Write(&empty, sizeof empty);
  const auto length = LOWORD(SendMessageW(status_bar, SB_GETTEXTLENGTHW, panel, 0));
  if (length >= 1024) return L"";
  SendMessageW(status_bar, SB_GETTEXTW, panel, buffer.Address());
  std::wstring text(length, L'\0');
  buffer.Read(text.data(), length * sizeof(wchar_t));
  return text;
}

std::wstring TextOf(HWND control) {
  std::wstring text(static_cast<std::size_t>(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0)) + 1,
                    L'\0');
  text.resize(static_cast<std::size_t>(
      SendMessageW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
  return text;
}

// The chat view's lines, as its text gives them (WM_GETTEXT is carried
// across processes; GetWindowText would give the caption the system keeps).
std::vector<std::wstring> ChatLines(HWND chat) {
  const std::wstring text = TextOf(chat);
  std::vector<std::wstring> lines;
  if (text.empty()) return lines;
  std::wstring line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r' || text[i] == L'\n') {
      if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(text[i]);
    }
  }
  lines.push_back(line);
  return lines;
}

// The colour of a line's first character in the chat view.
COLORREF ChatLineColour(HWND chat, int line) {
  const auto start = SendMessageW(chat, EM_LINEINDEX, line, 0);
  SendMessageW(chat, EM_SETSEL, start, start + 1);
  CHARFORMAT2W format{};
  format.cbSize = sizeof format;
  RemoteBuffer buffer(chat, sizeof format);
  buffer.Write(&format, sizeof format);
  SendMessageW(chat, EM_GETCHARFORMAT, SCF_SELECTION, buffer.Address());
  buffer.Read(&format, sizeof format);
  return format.crTextColor;
}


// Types text as the keyboard does, and waits until the line holds it: the
// characters come through the program's queue, which a sent message such
// as BM_CLICK would overtake.
bool TypeInto(HWND edit, const std::wstring& text) {
  for (wchar_t unit : text) PostMessageW(edit, WM_CHAR, unit, 1);
  return WaitFor([&] { return TextOf(edit) == text; });
}

// Ends the program should the test stop before the program has.
struct ProcessGuard {
  ~ProcessGuard() {
    if (process == nullptr) return;
    if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) TerminateProcess(process, 1);
    CloseHandle(process);
  }
  HANDLE process = nullptr;
};

std::vector<std::string> FileLines(FileSystem& files, const char* name) {
  LineStore store(&files);
  store.LoadFromFile(name);
  return store.Lines();
}

// A copy of the starter base in a folder of its own, made afresh.
fs::path FreshWorkFolder() {
  const fs::path work = fs::current_path() / "end_to_end";
  fs::remove_all(work);
  fs::create_directories(work);
  fs::copy(fs::path(BESEDKA_SOURCE_DIR) / "data" / "Base", work / "Base",
           fs::copy_options::recursive);
  return work;
}

TEST(EndToEndTest, ConversationLearnsAndAFarewellWritesTheLog) {
  const fs::path work = FreshWorkFolder();
  const auto files = MakeDiskFileSystem(work);
  const std::size_t keys_before = FileLines(*files, "Base\\Words.Dat").size() - 1;
  const std::size_t log_lines_before = FileLines(*files, "Base\\Log.Tovrel").size();

  std::wstring command_line = L"\"" + fs::path(BESEDKA_WINDOW_PROGRAM).wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             work.wstring().c_str(), &startup, &process));
  CloseHandle(process.hThread);
  ProcessGuard guard{process.hProcess};

  HWND window = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    window = FindWindowW(MainWindow::kClassName, Wide("Разработчик: Бравтуш. v1.20").c_str());
    return window != nullptr && IsWindowVisible(window);
  }));
  HWND input = FindWindowExW(window, nullptr, L"Edit", nullptr);
  HWND button = FindWindowExW(window, nullptr, L"Button", nullptr);
  HWND chat = FindWindowExW(window, nullptr, MSFTEDIT_CLASS, nullptr);
  HWND status = FindWindowExW(window, nullptr, STATUSCLASSNAMEW, nullptr);
  ASSERT_TRUE(input != nullptr && button != nullptr && chat != nullptr && status != nullptr);

  // Its manifest makes it aware of each monitor's DPI.
  EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetWindowDpiAwarenessContext(window)),
            DPI_AWARENESS_PER_MONITOR_AWARE);

  ASSERT_TRUE(WaitFor([&] { return StatusPanel(status, 0) == Wide("Загрузка окончена"); }));
  EXPECT_EQ(StatusPanel(status, 1),
            Wide("Загружено фраз выученных программой: " + std::to_string(keys_before)));
  EXPECT_FALSE(IsWindowEnabled(button));

  // The first phrase with the button, the second with Insert; the second
  // answers the program's first reply, so it is learned.
  ASSERT_TRUE(TypeInto(input, Wide("привет, как дела?")));
  EXPECT_TRUE(IsWindowEnabled(button));
  SendMessageW(button, BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return ChatLines(chat).size() == 2; }));
  EXPECT_EQ(ChatLines(chat)[0], Wide("Привет, как дела?"));
  EXPECT_EQ(ChatLineColour(chat, 0), RGB(0, 0, 0));
  EXPECT_EQ(ChatLineColour(chat, 1), RGB(255, 0, 0));

  const std::string learned = "Зелёный попугай грызёт орехи";
  ASSERT_TRUE(TypeInto(input, Wide(learned)));
  PostMessageW(input, WM_KEYDOWN, VK_INSERT, 1);
  PostMessageW(input, WM_KEYUP, VK_INSERT, static_cast<LPARAM>(0xC0000001u));
  ASSERT_TRUE(WaitFor([&] { return ChatLines(chat).size() == 4; }));
  EXPECT_EQ(ChatLines(chat)[2], Wide(learned + "."));

  ASSERT_TRUE(TypeInto(input, Wide("пока")));
  const std::vector<std::wstring> said = [&] {
    SendMessageW(button, BM_CLICK, 0, 0);
    return ChatLines(chat);
  }();
  ASSERT_EQ(said.size(), 6u);
  // The farewell drifts the window away and closes it.
  ASSERT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
  DWORD exit_code = 1;
  GetExitCodeProcess(process.hProcess, &exit_code);
  EXPECT_EQ(exit_code, 0u);

  // Learned as on every system: a new key, and the phrase filed into the
  // list its answer belongs to.
  const std::string phrase = Utf8ToCp1251(learned + ".");
  const std::vector<std::string> keys = FileLines(*files, "Base\\Words.Dat");
  EXPECT_GT(keys.size() - 1, keys_before);
  EXPECT_TRUE(std::any_of(keys.begin(), keys.end(), [&](const std::string& line) {
    return line.rfind(CyrUpper(phrase) + "^", 0) == 0;
  }));
  const std::vector<std::string> w1 = FileLines(*files, "Base\\W1.Dat");
  const std::vector<std::string> w2 = FileLines(*files, "Base\\W2.Dat");
  const auto holds = [&](const std::vector<std::string>& lines) {
    return std::find(lines.begin(), lines.end(), phrase) != lines.end();
  };
  EXPECT_TRUE(holds(w1) || holds(w2));

  // The log block: its count line and the three turns as the chat view showed them.
  const std::vector<std::string> log = FileLines(*files, "Base\\Log.Tovrel");
  ASSERT_EQ(log.size(), log_lines_before + 7 + 6);
  const auto block = log.begin() + static_cast<std::ptrdiff_t>(log_lines_before);
  EXPECT_EQ(block[0], "");
  EXPECT_EQ(block[5], Utf8ToCp1251("//Загружено фраз выученных программой: ") +
                          std::to_string(keys.size() - 1));
  for (std::size_t i = 0; i < said.size(); ++i) {
    const std::string prefix = i % 2 == 0 ? "USER:     " : "CPU:     ";
    EXPECT_EQ(Cp1251ToUtf8(block[6 + static_cast<std::ptrdiff_t>(i)]),
              prefix + Cp1251ToUtf8(WideToCp1251(said[i])));
  }
  EXPECT_EQ(block[12], std::string(53, '='));
}

}  // namespace
}  // namespace besedka::win32_test
