// Finding the program's file names on a POSIX disk whatever their letter
// case, folder by folder.
#include "base/file_names.h"

#include <QString>
#include <QStringDecoder>

#include <optional>
#include <string>
#include <system_error>

namespace besedka {
namespace {

namespace fs = std::filesystem;

// The case-folded form of a name component. Names on disk are UTF-8 here,
// so Cyrillic folders match whatever their case; bytes that are not UTF-8
// fold as ASCII only, so that two different malformed names never collide.
std::string FoldCase(std::string_view name) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder(QByteArrayView(name.data(), static_cast<qsizetype>(name.size())));
  if (!decoder.hasError()) return text.toCaseFolded().toStdString();
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The spelling under which component exists in folder: itself when it is
// there as written, else the first, in byte order, of the entries that differ
// from it only in case; nothing when there is none or the folder cannot be
// listed.
std::optional<std::string> FindEntry(const fs::path& folder,
                                     const std::string& component) {
  const fs::path listed = folder.empty() ? fs::path(".") : folder;
  std::error_code error;
  if (fs::exists(fs::symlink_status(listed / component, error))) return component;

  fs::directory_iterator it(listed, error);
  if (error) return std::nullopt;
  const std::string wanted = FoldCase(component);
  std::optional<std::string> best;
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    std::string entry = it->path().filename().string();
    if ((!best || entry < *best) && FoldCase(entry) == wanted) best = std::move(entry);
  }
  return best;
}

}  // namespace

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  return a == b || FoldCase(a) == FoldCase(b);
}

fs::path ExactFileName(const fs::path& working_dir, std::string_view name) {
  std::string spelt(name);
  for (char& c : spelt) {
    if (c == '\\') c = '/';
  }
  if (!spelt.empty() && spelt.front() == '/') return fs::path(spelt);
  return working_dir / spelt;
}

fs::path ResolveFileName(const fs::path& working_dir, std::string_view name) {
  const bool absolute = !name.empty() && IsSeparator(name.front());
  fs::path current = absolute ? fs::path("/") : working_dir;
  // Below a component that is missing nothing can exist, so the rest of the
  // name is kept as given without listing any folder.
  bool searching = true;
  size_t pos = 0;
  while (pos < name.size()) {
    size_t end = pos;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    const std::string component(name.substr(pos, end - pos));
    pos = end + 1;
    if (component.empty()) continue;
    if (component == "." || component == "..") {
      current /= component;
      continue;
    }
    if (searching) {
      if (std::optional<std::string> found = FindEntry(current, component)) {
        current /= *found;
        continue;
      }
      searching = false;
    }
    current /= component;
  }
  return current;
}

}  // namespace besedka
