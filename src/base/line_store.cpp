// The line store: loading, saving and editing the lines of one file.
#include "base/line_store.h"

#include <optional>
#include <utility>

#include "base/file_system.h"
#include "base/line_sink.h"
#include "base/plain_text.h"
#include "base/rich_text.h"

namespace besedka {
namespace {

const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}

// Gives each piece to the file, then to the copy.
class TeeSink : public ByteSink {
 public:
  TeeSink(ByteSink& file, ByteSink* copy) : file_(file), copy_(copy) {}
  bool Write(std::string_view bytes) override {
    if (!file_.Write(bytes)) return false;
    return copy_ == nullptr || copy_->Write(bytes);
  }

 private:
  ByteSink& file_;
  ByteSink* copy_;
};

// Reads a file's content as it arrives: Rich Text when it starts with
// "{\rtf" (after blanks and line breaks), plain text otherwise. The bytes are
// held back only until that can be told.
class ContentReader : public ByteSink {
 public:
  ContentReader(LineSink& lines, ByteSink* copy_to) : lines_(lines), copy_to_(copy_to) {}

  bool Write(std::string_view piece) override {
    if (copy_to_ != nullptr && !copy_to_->Write(piece)) return false;
    if (rich_) {
      rich_->Feed(piece);
    } else if (plain_) {
      plain_->Feed(piece);
    } else {
      head_.append(piece);
      if (CanTell()) Decide();
    }
    return true;
  }

  void Finish() {
    if (!rich_ && !plain_) Decide();
    if (rich_) rich_->Finish();
    if (plain_) plain_->Finish();
  }

 private:
  // Enough is there once "{\rtf" would fit after the leading blanks, or a
  // byte there already differs from it.
  bool CanTell() const {
    const std::size_t start = head_.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return false;
    constexpr std::string_view kMark = "{\\rtf";
    const std::string_view after = std::string_view(head_).substr(start);
    return after.size() >= kMark.size() || !kMark.starts_with(after);
  }

  void Decide() {
    if (IsRichText(head_)) {
      rich_.emplace(lines_);
      rich_->Feed(head_);
    } else {
      plain_.emplace(lines_);
      plain_->Feed(head_);
    }
    head_.clear();
    head_.shrink_to_fit();
  }

  LineSink& lines_;
  ByteSink* copy_to_;
  std::string head_;
  std::optional<RichTextReader> rich_;
  std::optional<PlainTextReader> plain_;
};

class LineCounter : public LineSink {
 public:
  void Line(std::string_view) override { ++count; }
  std::int64_t count = 0;
};

// Reads the file's lines into the sink, or throws the load's StoreError.
void Read(FileSystem& files, std::string_view name, LineSink& lines, ByteSink* copy_to) {
  ContentReader reader(lines, copy_to);
  switch (files.ReadFileInPieces(name, reader)) {
    case ReadStatus::kOk:
      break;
    case ReadStatus::kCannotOpen:
      throw StoreError("Cannot open file " + std::string(name));
    case ReadStatus::kReadFailed:
      throw StoreError("Failed to Load Stream");
  }
  reader.Finish();
}

}  // namespace

LineStore::LineStore(FileSystem* files) : files_(files) {}

std::int64_t CountFileLines(FileSystem& files, std::string_view name) {
  LineCounter counter;
  Read(files, name, counter, nullptr);
  return counter.count;
}

void LineStore::LoadFromFile(std::string_view name, ByteSink* copy_to) {
  if (files_ == nullptr) throw StoreError("Cannot open file " + std::string(name));
  LineCollector collector;
  Read(*files_, name, collector, copy_to);
  lines_ = std::move(collector.lines);
}

void LineStore::SaveToFile(std::string_view name, ByteSink* copy_to) const {
  if (files_ == nullptr) throw StoreError("Cannot create file " + std::string(name));
  const auto write = [this, copy_to](ByteSink& file) {
    TeeSink tee(file, copy_to);
    RichTextWriter writer(copy_to != nullptr ? static_cast<ByteSink&>(tee) : file);
    for (const std::string& line : lines_) writer.Line(line);
    return writer.Finish();
  };
  switch (files_->ReplaceFileFrom(name, write)) {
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
