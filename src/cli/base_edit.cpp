// besedka-base edit: the copy, the editor, and the careful save.
#include "cli/base_edit.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string_view>
#include <system_error>
#include <vector>

#include "text/cp1251.h"
#include "base/file_system.h"
#include "base/line_store.h"
#include "cli/base_tool.h"
#include "cli/edit_platform.h"
#include "cli/typed_lines.h"
#include "base/content_digest.h"
#include "base/save_if_unchanged.h"

namespace besedka {
namespace {

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

// The last component of a program file name, "\" or "/" separating them.
std::string_view LastComponent(std::string_view name) {
  const size_t slash = name.find_last_of("\\/");
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

bool WriteWholeFile(const std::filesystem::path& path, std::string_view content) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
  file.close();
  return !file.fail();
}

bool ReadWholeFile(const std::filesystem::path& path, std::string* content) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  content->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

// The private folder of one edit: removed with whatever the editor left in
// it (backup and swap files too) unless the copy is to be kept.
class EditFolder {
 public:
  explicit EditFolder(std::filesystem::path path) : path_(std::move(path)) {}
  ~EditFolder() {
    if (keep_) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  EditFolder(const EditFolder&) = delete;
  EditFolder& operator=(const EditFolder&) = delete;

  void Keep() { keep_ = true; }

 private:
  std::filesystem::path path_;
  bool keep_ = false;
};

}  // namespace

EditSettings EditSettings::FromProcess() {
  EditSettings settings{EnvironmentValue("VISUAL"), EnvironmentValue("EDITOR"), {}};
  std::error_code error;
  settings.temp_folder = std::filesystem::temp_directory_path(error);
  if (error) settings.temp_folder = ".";
  return settings;
}

int EditBaseFile(const std::string& name, const EditSettings& settings, std::ostream& err,
                 FileSystem& files) {
  LineStore store(&files);
  DigestSink read_digest;
  try {
    store.LoadFromFile(name, &read_digest);
  } catch (const StoreError& error) {
    err << "besedka-base: " << error.what() << "\n";
    return 1;
  }
  const ContentDigest digest_before = read_digest.Digest();

  std::string editor = !settings.visual.empty() ? settings.visual : settings.editor;
  if (editor.empty()) editor = DefaultEditorCommand();
  if (editor.empty()) {
    err << "besedka-base: no editor found: name one in VISUAL or EDITOR\n";
    return 1;
  }

  std::string problem;
  const std::filesystem::path folder = MakePrivateFolder(settings.temp_folder, &problem);
  if (folder.empty()) {
    err << "besedka-base: " << problem << "\n";
    return 1;
  }
  EditFolder edit_folder(folder);
  std::string_view file_part = LastComponent(name);
  const std::filesystem::path copy =
      folder / PathFromUtf8(file_part.empty() ? std::string_view("edit.txt") : file_part);
  const std::string copy_name = Utf8FromPath(copy);

  const EditCopyLayout layout = PlatformEditCopyLayout();
  std::vector<std::string> lines_before;
  lines_before.reserve(store.Lines().size());
  std::string copy_text(layout.start);
  for (const std::string& line : store.Lines()) {
    lines_before.push_back(Cp1251ToUtf8(line));
    copy_text.append(lines_before.back()).append(layout.line_end);
  }
  if (!WriteWholeFile(copy, copy_text)) {
    err << "besedka-base: cannot write the copy to edit, " << copy_name << "\n";
    return 1;
  }

  const EditorOutcome outcome = RunEditor(editor, copy);
  if (!outcome.succeeded) {
    err << "besedka-base: the editor (" << editor << ") " << outcome.problem << "; " << name
        << " is left as it was\n";
    return 1;
  }
  std::string edited;
  if (!ReadWholeFile(copy, &edited)) {
    err << "besedka-base: cannot read the edited copy " << copy_name << "; " << name
        << " is left as it was\n";
    return 1;
  }
  const std::vector<std::string> lines_after = SplitTypedText(edited);
  if (std::equal(lines_after.begin(), lines_after.end(), lines_before.begin(),
                 lines_before.end())) {
    err << "besedka-base: no change; " << name << " is left as it was\n";
    return 0;
  }

  const std::string kept = "; " + name + " is left as it was, and your edited copy is kept: " +
                           copy_name + "\n";
  TypedLines typed = ConvertTypedLines(lines_after);
  if (!typed.problems.empty()) {
    ReportLinesWindows1251CannotHold(typed.problems, err);
    err << "besedka-base: nothing is saved" << kept;
    edit_folder.Keep();
    return 1;
  }
  // The store that loaded the file takes the edited lines, so that a file
  // found cut is kept as it was before the save over it.
  LineStore& edited_store = store;
  edited_store.Clear();
  for (std::string& line : typed.cp1251) edited_store.Add(std::move(line));

  try {
    const bool saved = SaveIfUnchanged(files, edited_store, name, digest_before).saved;
    for (const KeptCopy& copy : edited_store.TakeKeptCopies()) err << KeptCopyNotice(copy);
    if (!saved) {
      err << "besedka-base: " << name
          << " changed on disk while you edited it (besedka may have learned something "
             "meanwhile); nothing is saved"
          << kept;
      edit_folder.Keep();
      return 1;
    }
  } catch (const StoreError& error) {
    for (const KeptCopy& copy : edited_store.TakeKeptCopies()) err << KeptCopyNotice(copy);
    err << "besedka-base: " << error.what() << kept;
    edit_folder.Keep();
    return 1;
  }
  err << "besedka-base: " << name << " saved, " << edited_store.Count() << " lines\n";
  return 0;
}

}  // namespace besedka
