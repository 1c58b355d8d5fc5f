// The line store: loading, saving and editing the lines of one file.
#include "base/line_store.h"

#include <utility>

#include "base/content_reader.h"
#include "base/damaged_copy.h"
#include "base/file_names.h"
#include "base/file_system.h"
#include "text/line_sink.h"
#include "rich_text/rich_text.h"

namespace besedka {
namespace {

const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}

// Gives each piece to a sink (the file written, the reader of the file
// read), then to the copy when there is one.
class TeeSink : public ByteSink {
 public:
  TeeSink(ByteSink& first, ByteSink* copy) : first_(first), copy_(copy) {}
  bool Write(std::string_view bytes) override {
    if (!first_.Write(bytes)) return false;
    return copy_ == nullptr || copy_->Write(bytes);
  }

 private:
  ByteSink& first_;
  ByteSink* copy_;
};

// Writes each line it is given as a paragraph.
class RichTextLines : public LineSink {
 public:
  explicit RichTextLines(RichTextWriter& writer) : writer_(writer) {}
  void Line(std::string_view text) override { writer_.Line(text); }

 private:
  RichTextWriter& writer_;
};

// Counts lines; UTF-8 has as many as the bytes it was read in.
class LineCounter : public ContentLineSink {
 public:
  void Line(std::string_view) override { ++count; }
  void LinesWereUtf8() override {}
  std::int64_t count = 0;
};

// Reads the file's lines into the sink, or throws the load's StoreError.
// True when the content was found cut (ContentReader::Cut).
bool Read(FileSystem& files, std::string_view name, ContentLineSink& lines, ByteSink* copy_to) {
  ContentReader reader(lines);
  TeeSink tee(reader, copy_to);
  const ReadStatus status = files.ReadFileInPieces(name, tee);
  if (status != ReadStatus::kOk) throw LoadError(status, name);
  reader.Finish();
  return reader.Cut();
}

}  // namespace

StoreError LoadError(ReadStatus status, std::string_view name) {
  if (status == ReadStatus::kCannotOpen) return StoreError("Cannot open file " + std::string(name));
  return StoreError("Failed to Load Stream");
}

StoreError SaveError(std::string_view name, std::string_view reason) {
  if (reason.empty()) return StoreError("Failed to Save Stream");
  return StoreError("Failed to Save Stream (" + std::string(name) + ": " + std::string(reason) +
                    ")");
}

LineStore::LineStore(FileSystem* files) : files_(files) {}

std::int64_t CountFileLines(FileSystem& files, std::string_view name) {
  LineCounter counter;
  Read(files, name, counter, nullptr);
  return counter.count;
}

void LineStore::LoadFromFile(std::string_view name, ByteSink* copy_to) {
  if (files_ == nullptr) throw LoadError(ReadStatus::kCannotOpen, name);
  LoadFromFile(*files_, name, copy_to);
}

void LineStore::LoadFromFile(FileSystem& from, std::string_view name, ByteSink* copy_to) {
  ContentLineCollector collector;
  const bool cut = Read(from, name, collector, copy_to);
  lines_ = std::move(collector.lines);
  loaded_name_.assign(name);
  found_cut_ = cut;
}

std::vector<KeptCopy> LineStore::TakeKeptCopies() { return std::exchange(kept_copies_, {}); }

void LineStore::SaveToFile(std::string_view name, ByteSink* copy_to) {
  Save(name, copy_to, nullptr);
}

void LineStore::SaveToFile(std::string_view name, const LineWriter& write_lines) {
  Save(name, nullptr, &write_lines);
}

void LineStore::Save(std::string_view name, ByteSink* copy_to, const LineWriter* write_lines) {
  if (files_ == nullptr) throw StoreError("Cannot create file " + std::string(name));
  // Whatever the new content, the part of the file that the cut left
  // unread would be lost for good.
  if (found_cut_ && SameFileName(name, loaded_name_)) {
    kept_copies_.push_back({std::string(name), KeepDamagedFile(*files_, name)});
    found_cut_ = false;
  }
  const auto write = [this, copy_to, write_lines](ByteSink& file) {
    TeeSink tee(file, copy_to);
    RichTextWriter writer(copy_to != nullptr ? static_cast<ByteSink&>(tee) : file);
    if (write_lines != nullptr) {
      RichTextLines paragraphs(writer);
      (*write_lines)(paragraphs);
    } else {
      for (const std::string& line : lines_) writer.Line(line);
    }
    return writer.Finish();
  };
  switch (files_->ReplaceFileFrom(name, write)) {
    case WriteStatus::kOk:
      return;
    case WriteStatus::kCannotCreate:
      throw StoreError("Cannot create file " + std::string(name));
    case WriteStatus::kWriteFailed:
      throw SaveError(name, files_->WriteFailureReason());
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

void LineStore::AppendTo(int i, std::string_view text) {
  if (i < 0 || i >= Count()) return;
  lines_[static_cast<size_t>(i)] += text;
}

void LineStore::Set(int i, std::string_view text) {
  if (i < 0 || i >= Count()) return;
  lines_[static_cast<size_t>(i)].assign(text);
}

void LineStore::Delete(int i) {
  if (i < 0 || i >= Count()) return;
  lines_.erase(lines_.begin() + i);
}

void LineStore::DeleteMarked(const std::vector<std::uint8_t>& marked) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i < marked.size() && marked[i] != 0) continue;
    if (kept != i) lines_[kept] = std::move(lines_[i]);
    ++kept;
  }
  lines_.resize(kept);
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
