// Loads that reuse the lines already held when the file has not changed.
#include "engine/phrase_base_store.h"

#include <cstring>
#include <optional>
#include <utility>

#include "base/file_system.h"
#include "base/memory_reuse.h"

namespace besedka {

// The file system the inner line store works through: it passes everything
// to the real one, except that a load can be handed the outcome of a read
// already made, so the file is read once per load, and it keeps the bytes of
// the last successful write.
class PhraseBaseStore::Staging : public FileSystem {
 public:
  explicit Staging(FileSystem& real) : real_(real) {}

  // The next read gives status and, on success, takes *content.
  void Stage(ReadStatus status, std::string* content) {
    staged_status_ = status;
    staged_content_ = content;
  }
  void Unstage() { staged_status_.reset(); }
  std::string& written() { return written_; }

  ReadStatus ReadFile(std::string_view name, std::string* content) override {
    if (!staged_status_) return real_.ReadFile(name, content);
    const ReadStatus status = *staged_status_;
    staged_status_.reset();
    if (status == ReadStatus::kOk) content->swap(*staged_content_);
    return status;
  }

  WriteStatus ReplaceFile(std::string_view name, std::string_view content) override {
    const WriteStatus status = real_.ReplaceFile(name, content);
    if (status == WriteStatus::kOk) written_.assign(content);
    return status;
  }

  std::unique_ptr<BaseLock> LockBase() override { return real_.LockBase(); }

 private:
  FileSystem& real_;
  std::optional<ReadStatus> staged_status_;
  std::string* staged_content_ = nullptr;
  std::string written_;
};

PhraseBaseStore::PhraseBaseStore(FileSystem& files)
    : files_(files), staging_(std::make_unique<Staging>(files)), store_(staging_.get()) {}

PhraseBaseStore::~PhraseBaseStore() = default;

void PhraseBaseStore::LoadFromFile(std::string_view name) {
  std::string content;
  const ReadStatus status = files_.ReadFile(name, &content);
  if (status == ReadStatus::kOk && pristine_ && content == source_) return;

  // Copied into the long-lived buffer rather than adopted: a fresh buffer of
  // a large file costs more in page faults than the copy.
  if (status == ReadStatus::kOk) {
    pristine_ = false;
    if (source_.capacity() < content.size()) {
      source_.clear();
      source_.reserve(content.size());
      PreferHugePages(source_.data(), source_.capacity());
    }
    source_.assign(content);
  }
  // The line store parses exactly what was read, or reports the failure
  // with its own message; either way the file is not read a second time.
  staging_->Stage(status, &content);
  try {
    store_.LoadFromFile(name);
  } catch (...) {
    staging_->Unstage();
    throw;
  }
  staging_->Unstage();
  pristine_ = true;
}

void PhraseBaseStore::SaveToFile(std::string_view name) {
  store_.SaveToFile(name);
  // The file now holds the lines as Rich Text, which reads back as the same
  // lines for any text without CR or LF; a line holding either is read back
  // otherwise, so then the next load parses.
  for (const std::string& line : store_.Lines()) {
    if (std::memchr(line.data(), '\r', line.size()) != nullptr ||
        std::memchr(line.data(), '\n', line.size()) != nullptr) {
      pristine_ = false;
      return;
    }
  }
  source_.swap(staging_->written());
  pristine_ = true;
}

void PhraseBaseStore::Add(std::string_view text) {
  pristine_ = false;
  store_.Add(text);
}

void PhraseBaseStore::Delete(int i) {
  pristine_ = false;
  store_.Delete(i);
}

void PhraseBaseStore::Clear() {
  pristine_ = false;
  store_.Clear();
}

LineStore& PhraseBaseStore::Raw() {
  pristine_ = false;
  return store_;
}

}  // namespace besedka
