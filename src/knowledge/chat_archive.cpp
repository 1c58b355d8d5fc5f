// Reading the chat's text out of a zip archive: the archive's directory read
// by hand, the entry inflated with zlib's raw inflate as it is read.
#include "knowledge/chat_archive.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

#include "knowledge/input_text.h"

namespace besedka::knowledge {
namespace {

constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kDirectoryEntry = 0x02014b50;
constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kDirectoryEntrySize = 46;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kLongestComment = 65535;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::size_t kBufferSize = 64 * 1024;

std::uint32_t Read16(const char* p) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(p[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(p[1])) << 8;
}

std::uint32_t Read32(const char* p) { return Read16(p) | Read16(p + 2) << 16; }

[[noreturn]] void Refuse(const std::string& why) { throw SourceError("the .zip archive " + why); }

[[noreturn]] void Damaged() { Refuse("is damaged or cut short"); }

[[noreturn]] void Zip64() {
  Refuse(
      "is in the ZIP64 form (over 4 GiB, or over 65,535 files), which is not read: unpack "
      "it and name the chat's text file");
}

void ReadExactly(std::istream& in, char* to, std::size_t count) {
  in.read(to, static_cast<std::streamsize>(count));
  if (static_cast<std::size_t>(in.gcount()) != count) Damaged();
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                    [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a + 32 : a) == b; });
}

// Thrown by the inflater, for the stream to turn into its badbit.
struct InflateFault {};

}  // namespace

bool IsZipArchive(std::string_view head) {
  return head.substr(0, 4) == "PK\x03\x04" || head.substr(0, 4) == "PK\x05\x06";
}

struct ArchivedChat::Entry {
  std::string name;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint32_t compressed = 0;
  std::uint32_t size = 0;
  std::uint64_t data = 0;  // where its bytes start in the archive
};

// The entry's bytes, from where the archive stands, inflated as the stream
// asks for them; they are checked against the directory's size and CRC, and
// past their end nothing is read.
class ArchivedChat::Inflater : public std::streambuf {
 public:
  Inflater(std::istream& archive, const Entry& entry, std::string& fault)
      : archive_(archive),
        entry_(entry),
        left_(entry.compressed),
        fault_(fault),
        in_(kBufferSize),
        out_(kBufferSize) {
    if (entry.method == kDeflated && inflateInit2(&stream_, -MAX_WBITS) != Z_OK) {
      Refuse("cannot be inflated (out of memory?)");
    }
  }
  ~Inflater() override {
    if (entry_.method == kDeflated) inflateEnd(&stream_);
  }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    std::size_t produced = 0;
    while (produced == 0 && !ended_) produced = entry_.method == kStored ? Copy() : Inflate();
    produced_ += produced;
    if (produced_ > entry_.size) Fail("holds more than its directory says (a zip bomb?)");
    crc_ = crc32(crc_, reinterpret_cast<const Bytef*>(out_.data()), static_cast<uInt>(produced));
    if (ended_ && (produced_ != entry_.size || crc_ != entry_.crc)) Damaged();
    setg(out_.data(), out_.data(), out_.data() + produced);
    return produced == 0 ? traits_type::eof() : traits_type::to_int_type(out_[0]);
  }

 private:
  [[noreturn]] void Fail(const std::string& why) {
    fault_ = "the .zip archive " + why;
    throw InflateFault{};
  }
  [[noreturn]] void Damaged() { Fail("is damaged or cut short"); }

  // Takes the entry's next bytes in; how many.
  std::size_t Fill(char* to, std::size_t room) {
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(room, left_));
    archive_.read(to, static_cast<std::streamsize>(count));
    if (static_cast<std::size_t>(archive_.gcount()) != count) Damaged();
    left_ -= count;
    return count;
  }

  std::size_t Copy() {
    const std::size_t count = Fill(out_.data(), out_.size());
    ended_ = left_ == 0;
    return count;
  }

  std::size_t Inflate() {
    if (stream_.avail_in == 0) {
      if (left_ == 0) Damaged();  // the deflated data ends before its end mark
      stream_.avail_in = static_cast<uInt>(Fill(in_.data(), in_.size()));
      stream_.next_in = reinterpret_cast<Bytef*>(in_.data());
    }
    stream_.next_out = reinterpret_cast<Bytef*>(out_.data());
    stream_.avail_out = static_cast<uInt>(out_.size());
    const int status = inflate(&stream_, Z_NO_FLUSH);
    if (status == Z_STREAM_END) {
      ended_ = true;
    } else if (status != Z_OK && status != Z_BUF_ERROR) {
      Damaged();
    }
    return out_.size() - stream_.avail_out;
  }

  std::istream& archive_;
  const Entry entry_;
  std::uint64_t left_;  // the entry's bytes not taken in yet
  std::string& fault_;
  std::vector<char> in_, out_;
  z_stream stream_{};
  std::uint64_t produced_ = 0;
  uLong crc_ = crc32(0, nullptr, 0);
  bool ended_ = false;
};

std::unique_ptr<ArchivedChat> ArchivedChat::OpenIfArchive(std::istream& archive) {
  const std::istream::pos_type start = archive.tellg();
  if (start == std::istream::pos_type(-1)) return nullptr;
  char head[4] = {};
  archive.read(head, sizeof head);
  const bool zip = archive.gcount() == 4 && IsZipArchive({head, sizeof head});
  archive.clear();
  archive.seekg(start);
  if (!zip) return nullptr;
  archive.seekg(0, std::ios::end);
  const std::uint64_t size = static_cast<std::uint64_t>(archive.tellg() - start);
  const auto at = [&](std::uint64_t offset) {
    archive.clear();
    archive.seekg(start + static_cast<std::streamoff>(offset));
  };

  // The end record: the last one whose comment runs to the end of the file.
  const auto tail_size =
      static_cast<std::size_t>(std::min<std::uint64_t>(size, kEndSize + kLongestComment));
  std::vector<char> tail(tail_size);
  at(size - tail_size);
  ReadExactly(archive, tail.data(), tail_size);
  std::size_t end = tail_size;
  for (std::size_t i = tail_size >= kEndSize ? tail_size - kEndSize + 1 : 0; i-- > 0;) {
    if (Read32(&tail[i]) == kEndOfDirectory && i + kEndSize + Read16(&tail[i + 20]) == tail_size) {
      end = i;
      break;
    }
  }
  if (end == tail_size) Damaged();
  const char* record = &tail[end];
  const std::uint32_t entries = Read16(record + 10);
  const std::uint32_t directory_size = Read32(record + 12);
  const std::uint32_t directory = Read32(record + 16);
  if (entries == 0xFFFF || directory_size == 0xFFFFFFFF || directory == 0xFFFFFFFF) Zip64();
  if (Read16(record + 4) != 0 || Read16(record + 6) != 0 || Read16(record + 8) != entries) {
    Refuse("is split over several files, which is not read");
  }
  const std::uint64_t end_offset = size - tail_size + end;
  if (std::uint64_t{directory} + directory_size > end_offset) Damaged();

  // The directory, an entry at a time: the chat's text is "_chat.txt", or
  // else the one ".txt" file.
  Entry chat, text_file;
  bool found_chat = false;
  int text_files = 0;
  at(directory);
  std::uint64_t directory_left = directory_size;
  char fixed[kDirectoryEntrySize];
  std::string name;
  for (std::uint32_t i = 0; i < entries; ++i) {
    ReadExactly(archive, fixed, sizeof fixed);
    if (Read32(fixed) != kDirectoryEntry) Damaged();
    const std::uint32_t name_size = Read16(fixed + 28);
    const std::uint64_t entry_size =
        kDirectoryEntrySize + name_size + Read16(fixed + 30) + Read16(fixed + 32);
    if (entry_size > directory_left) Damaged();
    directory_left -= entry_size;
    name.resize(name_size);
    ReadExactly(archive, name.data(), name_size);
    archive.ignore(static_cast<std::streamsize>(entry_size - kDirectoryEntrySize - name_size));
    if (name.empty() || name.back() == '/') continue;  // a folder
    Entry entry;
    entry.flags = static_cast<std::uint16_t>(Read16(fixed + 8));
    entry.method = static_cast<std::uint16_t>(Read16(fixed + 10));
    entry.crc = Read32(fixed + 16);
    entry.compressed = Read32(fixed + 20);
    entry.size = Read32(fixed + 24);
    entry.data = Read32(fixed + 42);  // its local header, for now
    const std::size_t slash = name.find_last_of("/\\");
    const std::string_view last =
        std::string_view(name).substr(slash == std::string::npos ? 0 : slash + 1);
    if (last == "_chat.txt" && !found_chat) {
      found_chat = true;
      chat = entry;
      chat.name = name;
    } else if (EndsWithIgnoringCase(last, ".txt")) {
      ++text_files;
      text_file = entry;
      text_file.name = name;
    }
  }
  if (!found_chat) {
    if (text_files == 0) Refuse("holds no chat text (neither _chat.txt nor a .txt file)");
    if (text_files > 1) {
      Refuse("holds several .txt files and no _chat.txt: unpack it and name the chat's");
    }
    chat = text_file;
  }

  if (chat.compressed == 0xFFFFFFFF || chat.size == 0xFFFFFFFF || chat.data == 0xFFFFFFFF) Zip64();
  if ((chat.flags & 1) != 0) Refuse("is encrypted");
  if (chat.method != kStored && chat.method != kDeflated) {
    Refuse("holds the chat packed with method " + std::to_string(chat.method) +
           ", which is not read (only stored and deflated are)");
  }
  if (chat.method == kStored
          ? chat.size != chat.compressed
          : chat.size > (std::uint64_t{chat.compressed} + 1) * kMostInflatedPerByte) {
    Refuse("gives its chat text a size its bytes cannot hold (a zip bomb?)");
  }
  char local[kLocalHeaderSize];
  at(chat.data);
  ReadExactly(archive, local, sizeof local);
  if (Read32(local) != kLocalHeader) Damaged();
  chat.data += kLocalHeaderSize + Read16(local + 26) + Read16(local + 28);
  if (chat.data + chat.compressed > directory) Damaged();
  at(chat.data);
  return std::unique_ptr<ArchivedChat>(new ArchivedChat(archive, chat));
}

ArchivedChat::ArchivedChat(std::istream& archive, const Entry& entry)
    : size_(entry.size),
      inflater_(std::make_unique<Inflater>(archive, entry, fault_)),
      text_(inflater_.get()) {}

ArchivedChat::~ArchivedChat() = default;

}  // namespace besedka::knowledge
