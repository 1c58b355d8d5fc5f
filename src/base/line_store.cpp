// The line store: loading, saving and editing the lines of one file.
#include "base/line_store.h"

#include <utility>

#include "base/file_system.h"
#include "base/plain_text.h"
#include "base/rich_text.h"

namespace besedka {
namespace {

const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}

}  // namespace

LineStore::LineStore(FileSystem* files) : files_(files) {}

void LineStore::LoadFromFile(std::string_view name) {
  if (files_ == nullptr) throw StoreError("Cannot open file " + std::string(name));
  std::string content;
  switch (files_->ReadFile(name, &content)) {
    case ReadStatus::kOk:
      break;
    case ReadStatus::kCannotOpen:
      throw StoreError("Cannot open file " + std::string(name));
    case ReadStatus::kReadFailed:
      throw StoreError("Failed to Load Stream");
  }
  lines_ = IsRichText(content) ? ReadRichTextLines(content) : SplitPlainText(content);
}

void LineStore::SaveToFile(std::string_view name) const {
  if (files_ == nullptr) throw StoreError("Cannot create file " + std::string(name));
  switch (files_->ReplaceFile(name, WriteRichText(lines_))) {
    case WriteStatus::kOk:
      return;
    case WriteStatus::kCannotCreate:
      throw StoreError("Cannot create file " + std::string(name));
    case WriteStatus::kWriteFailed:
      throw StoreError("Failed to Save Stream");
  }
}

int LineStore::Count() const { return static_cast<int>(lines_.size()); }

const std::string& LineStore::Get(int i) const {
  if (i < 0 || i >= Count()) return EmptyText();
  return lines_[static_cast<size_t>(i)];
}

void LineStore::Add(std::string_view text) {
  for (;;) {
    const size_t line_end = text.find("\r\n");
    if (line_end == std::string_view::npos) break;
    lines_.emplace_back(text.substr(0, line_end));
    text.remove_prefix(line_end + 2);
  }
  lines_.emplace_back(text);
}

void LineStore::Delete(int i) {
  if (i < 0 || i >= Count()) return;
  lines_.erase(lines_.begin() + i);
}

void LineStore::Clear() { lines_.clear(); }

std::string LineStore::GetTextStr() const {
  size_t size = 0;
  for (const std::string& line : lines_) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& line : lines_) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace besedka
