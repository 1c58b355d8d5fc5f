// Reading the chat's text out of a zip archive: the archive's directory read
// by hand, the entry inflated with zlib's raw inflate as it is read.
#include "knowledge/chat_archive.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

#include "knowledge/input_text.h"

namespace besedka::knowledge {
namespace {

// Finds the chat's text in a zip archive and offers it as a stream that is unpacked while it is
// read. OpenIfArchive checks the first bytes, FindDirectory reads the end record at the tail,
// FindChat picks an entry, and that entry's local header leads to its bytes, which an Inflater
// then reads. They share one archive stream and its position, so nothing else may move it while
// the text is being read. Faults found on opening throw SourceError; later ones leave their reason
// in fault_ and fail the stream.
constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kDirectoryEntry = 0x02014b50;
constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::uint32_t kZip64End = 0x06064b50;
constexpr std::uint32_t kZip64Locator = 0x07064b50;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kDirectoryEntrySize = 46;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kLongestComment = 65535;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::size_t kBufferSize = 64 * 1024;

// Zip numbers are little-endian: the bytes 0x50 0x4B give 0x4B50. The casts keep bytes from 0x80
// up from turning negative where char is signed.
std::uint32_t Read16(const char* p) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(p[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(p[1])) << 8;
}

std::uint32_t Read32(const char* p) { return Read16(p) | Read16(p + 2) << 16; }

// The upper half is widened first, as shifting a 32-bit value by 32 is undefined.
std::uint64_t Read64(const char* p) { return Read32(p) | std::uint64_t{Read32(p + 4)} << 32; }

[[noreturn]] void Refuse(const std::string& why) { throw SourceError("the .zip archive " + why); }

[[noreturn]] void Damaged() { Refuse("is damaged or cut short"); }

void ReadExactly(std::istream& in, char* to, std::size_t count) {
  in.read(to, static_cast<std::streamsize>(count));
  if (static_cast<std::size_t>(in.gcount()) != count) Damaged();
}

// Only the letters of text are folded, and only ASCII ones, so end must be given in lower case:
// "CHAT.TXT" ends with ".txt".
bool EndsWithIgnoringCase(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                    [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a + 32 : a) == b; });
}

// Thrown by the inflater, for the stream to turn into its badbit.
struct InflateFault {};

}  // namespace

bool IsZipArchive(std::string_view head) {
  // The second mark is that of the end record, with which an archive without entries begins;
  // FindChat then refuses it as holding no chat.
  return head.substr(0, 4) == "PK\x03\x04" || head.substr(0, 4) == "PK\x05\x06";
}

// An entry of the archive's directory.
struct ArchiveEntry {
  std::string name;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressed = 0;
  std::uint64_t size = 0;
  std::uint64_t data = 0;  // where its bytes start in the archive
};

// The entry's bytes, from where the archive stands, inflated as the stream
// asks for them; they are checked against the directory's size and CRC, and
// past their end nothing is read.
class ArchivedChat::Inflater : public std::streambuf {
 public:
  Inflater(std::istream& archive, const ArchiveEntry& entry, std::string& fault)
      : archive_(archive),
        entry_(entry),
        left_(entry.compressed),
        fault_(fault),
        in_(kBufferSize),
        out_(kBufferSize) {
    // Negative window bits select raw deflate, without zlib's header and checksum, which is how
    // zip stores it.
    if (entry.method == kDeflated && inflateInit2(&stream_, -MAX_WBITS) != Z_OK) {
      Refuse("cannot be inflated (out of memory?)");
    }
  }
  ~Inflater() override {
    if (entry_.method == kDeflated) inflateEnd(&stream_);
  }

 protected:
  // Gives the next block, at most kBufferSize bytes. A round of inflating may take input and yield
  // nothing, so it repeats until there is output or the end, since an empty block would be read as
  // the end of the text. The size is checked after every block, which stops an entry that unpacks
  // to too much within one block of its limit.
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    std::size_t produced = 0;
    while (produced == 0 && !ended_) produced = entry_.method == kStored ? Copy() : Inflate();
    produced_ += produced;
    if (produced_ > entry_.size) Fail("holds more than its directory says (a zip bomb?)");
    crc_ = crc32(crc_, reinterpret_cast<const Bytef*>(out_.data()), static_cast<uInt>(produced));
    // The exact size and the CRC can be judged only at the end, so a reader may already have had
    // earlier blocks of a text that proves damaged.
    if (ended_ && (produced_ != entry_.size || crc_ != entry_.crc)) Damaged();
    setg(out_.data(), out_.data(), out_.data() + produced);
    return produced == 0 ? traits_type::eof() : traits_type::to_int_type(out_[0]);
  }

 private:
  // The stream swallows the exception and keeps only its badbit, so the reason is put in fault_
  // first.
  [[noreturn]] void Fail(const std::string& why) {
    fault_ = "the .zip archive " + why;
    throw InflateFault{};
  }
  // Hides the function of the same name outside the class, so that damage found while reading
  // takes the way through Fail.
  [[noreturn]] void Damaged() { Fail("is damaged or cut short"); }

  // Takes the entry's next bytes in; how many.
  std::size_t Fill(char* to, std::size_t room) {
    // With 100 bytes of the entry left, 100 are read and not a whole buffer, which would run into
    // what follows the entry.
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
    // The whole buffer can be reused, because underflow gets here only when the reader has used up
    // the last block.
    stream_.next_out = reinterpret_cast<Bytef*>(out_.data());
    stream_.avail_out = static_cast<uInt>(out_.size());
    const int status = inflate(&stream_, Z_NO_FLUSH);
    if (status == Z_STREAM_END) {
      ended_ = true;
    } else if (status != Z_OK && status != Z_BUF_ERROR) {
      // Z_BUF_ERROR is not damage: it means that this call could make no progress, and the next
      // round goes on.
      Damaged();
    }
    return out_.size() - stream_.avail_out;
  }

  std::istream& archive_;
  // A copy, because the entry passed in is a local of OpenIfArchive and is gone once that returns.
  const ArchiveEntry entry_;
  std::uint64_t left_;  // the entry's bytes not taken in yet
  std::string& fault_;
  std::vector<char> in_, out_;
  z_stream stream_{};
  std::uint64_t produced_ = 0;
  uLong crc_ = crc32(0, nullptr, 0);
  bool ended_ = false;
};

namespace {

// The archive's bytes, by their offset from its start.
class ArchiveBytes {
 public:
  // Offsets count from where the stream stood when the archive was opened, which need not be the
  // start of the stream.
  ArchiveBytes(std::istream& in, std::istream::pos_type start) : in_(in), start_(start) {
    in_.seekg(0, std::ios::end);
    size_ = static_cast<std::uint64_t>(in_.tellg() - start_);
  }
  std::uint64_t Size() const { return size_; }
  std::istream& At(std::uint64_t offset) {
    // A read that ran into the end leaves failbit set, and seekg would then do nothing.
    in_.clear();
    in_.seekg(start_ + static_cast<std::streamoff>(offset));
    return in_;
  }

 private:
  std::istream& in_;
  std::istream::pos_type start_;
  std::uint64_t size_ = 0;
};

struct Directory {
  std::uint64_t entries = 0;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// The directory, as the end record gives it: the last end record whose
// comment runs to the end of the file, and the ZIP64 record before it when
// its fields are full.
Directory FindDirectory(ArchiveBytes& bytes) {
  // The end record has 22 bytes and a comment of up to 65535, so it must start within the last
  // 65557 bytes.
  const auto tail_size =
      static_cast<std::size_t>(std::min<std::uint64_t>(bytes.Size(), kEndSize + kLongestComment));
  std::vector<char> tail(tail_size);
  ReadExactly(bytes.At(bytes.Size() - tail_size), tail.data(), tail_size);
  std::size_t end = tail_size;
  // Goes backwards from the last place where a whole record fits: a tail of 100 bytes is tried
  // from 78 down to 0. A tail under 22 bytes is not searched at all and counts as damaged.
  for (std::size_t i = tail_size >= kEndSize ? tail_size - kEndSize + 1 : 0; i-- > 0;) {
    // The mark can also occur by chance inside a comment; the length check takes only a record
    // whose comment ends exactly with the file.
    if (Read32(&tail[i]) == kEndOfDirectory && i + kEndSize + Read16(&tail[i + 20]) == tail_size) {
      end = i;
      break;
    }
  }
  if (end == tail_size) Damaged();
  const std::uint64_t end_offset = bytes.Size() - tail_size + end;
  const char* record = &tail[end];
  // The record gives the size before the offset, the struct takes the offset first; hence 16
  // before 12.
  Directory directory{Read16(record + 10), Read32(record + 16), Read32(record + 12)};
  // An archive in one piece has disk numbers of 0, and as many entries on this disk as in total.
  bool split = Read16(record + 4) != 0 || Read16(record + 6) != 0 ||
               Read16(record + 8) != directory.entries;
  std::uint64_t directory_end = end_offset;
  if (directory.entries == 0xFFFF || directory.offset == 0xFFFFFFFF ||
      directory.size == 0xFFFFFFFF) {
    // The locator stands right before the end record, and names the ZIP64 record.
    if (end_offset < kZip64LocatorSize + kZip64EndSize) Damaged();
    char locator[kZip64LocatorSize];
    ReadExactly(bytes.At(end_offset - kZip64LocatorSize), locator, sizeof locator);
    if (Read32(locator) != kZip64Locator) Damaged();
    const std::uint64_t zip64_offset = Read64(locator + 8);
    // The record must end before the locator starts. The subtraction cannot wrap, as end_offset
    // was found to be at least 76; with 1000, the record may start at 924 at the latest.
    if (zip64_offset > end_offset - kZip64LocatorSize - kZip64EndSize) Damaged();
    char zip64[kZip64EndSize];
    ReadExactly(bytes.At(zip64_offset), zip64, sizeof zip64);
    if (Read32(zip64) != kZip64End) Damaged();
    directory = {Read64(zip64 + 32), Read64(zip64 + 48), Read64(zip64 + 40)};
    split = Read32(locator + 4) != 0 || Read32(locator + 16) != 1 || Read32(zip64 + 16) != 0 ||
            Read32(zip64 + 20) != 0 || Read64(zip64 + 24) != directory.entries;
    // The directory now has to end before the ZIP64 record, which comes earlier than the end
    // record.
    directory_end = zip64_offset;
  }
  if (split) Refuse("is split over several files, which is not read");
  if (directory.entries > kMostEntries) Refuse("holds more than a million files");
  // Subtracting instead of adding offset and size avoids overflow with huge values. With
  // directory_end 1000 and offset 900, a size of 200 is more than the 100 left and is refused.
  if (directory.offset > directory_end || directory.size > directory_end - directory.offset) {
    Damaged();
  }
  return directory;
}

// The sizes and offset a directory entry gives in its ZIP64 field, for
// those of its own fields that are full; in that order.
void ReadZip64Field(std::string_view extra, ArchiveEntry& entry) {
  // The extra data is a row of blocks, each with a 2-byte tag, a 2-byte length and its content;
  // tag 1 is ZIP64.
  while (extra.size() >= 4) {
    const std::uint32_t tag = Read16(extra.data());
    const std::size_t length = std::min<std::size_t>(Read16(extra.data() + 2), extra.size() - 4);
    std::string_view field = extra.substr(4, length);
    extra.remove_prefix(4 + length);
    if (tag != 1) continue;
    for (std::uint64_t* value : {&entry.size, &entry.compressed, &entry.data}) {
      // A value that fits its own field is absent from the block, so it must be skipped without
      // using up bytes. If only the compressed size is full, the first 8 bytes are that size.
      if (*value != 0xFFFFFFFF) continue;
      if (field.size() < 8) Damaged();
      *value = Read64(field.data());
      field.remove_prefix(8);
    }
    return;
  }
}

// The chat's text among the directory's entries, read one at a time:
// "_chat.txt" in any folder, or else the one ".txt" file.
ArchiveEntry FindChat(ArchiveBytes& bytes, const Directory& directory) {
  ArchiveEntry chat, text_file;
  bool found_chat = false;
  int text_files = 0;
  std::istream& in = bytes.At(directory.offset);
  std::uint64_t left = directory.size;
  char fixed[kDirectoryEntrySize];
  std::string name, extra;
  for (std::uint64_t i = 0; i < directory.entries; ++i) {
    ReadExactly(in, fixed, sizeof fixed);
    if (Read32(fixed) != kDirectoryEntry) Damaged();
    const std::uint32_t name_size = Read16(fixed + 28);
    const std::uint32_t extra_size = Read16(fixed + 30);
    const std::uint64_t entry_size =
        kDirectoryEntrySize + name_size + extra_size + Read16(fixed + 32);
    // Holds every entry within the size the directory was given: a name of 9 bytes with no extra
    // data or comment needs 55 bytes.
    if (entry_size > left) Damaged();
    left -= entry_size;
    name.resize(name_size);
    ReadExactly(in, name.data(), name_size);
    extra.resize(extra_size);
    ReadExactly(in, extra.data(), extra_size);
    // Entries are read one after another without seeking, so the comment must be passed over to
    // reach the next one.
    in.ignore(static_cast<std::streamsize>(Read16(fixed + 32)));  // the comment
    if (name.empty() || name.back() == '/') continue;             // a folder
    // Both kinds of slash count as separators, so "Export/_chat.txt" and "Export\_chat.txt" each
    // give "_chat.txt".
    const std::size_t slash = name.find_last_of("/\\");
    const std::string_view last =
        std::string_view(name).substr(slash == std::string::npos ? 0 : slash + 1);
    // The first _chat.txt wins. A later one is counted as a plain text file, which does not matter
    // once found_chat is set.
    const bool is_chat = last == "_chat.txt" && !found_chat;
    if (!is_chat && !EndsWithIgnoringCase(last, ".txt")) continue;
    ArchiveEntry& entry = is_chat ? chat : text_file;
    entry.name = name;
    entry.flags = static_cast<std::uint16_t>(Read16(fixed + 8));
    entry.method = static_cast<std::uint16_t>(Read16(fixed + 10));
    entry.crc = Read32(fixed + 16);
    entry.compressed = Read32(fixed + 20);
    entry.size = Read32(fixed + 24);
    entry.data = Read32(fixed + 42);  // its local header, for now
    ReadZip64Field(extra, entry);
    found_chat = found_chat || is_chat;
    text_files += is_chat ? 0 : 1;
  }
  if (found_chat) return chat;
  if (text_files == 0) Refuse("holds no chat text (neither _chat.txt nor a .txt file)");
  if (text_files > 1) {
    Refuse("holds several .txt files and no _chat.txt: unpack it and name the chat's");
  }
  return text_file;
}

}  // namespace

std::unique_ptr<ArchivedChat> ArchivedChat::OpenIfArchive(std::istream& archive) {
  const std::istream::pos_type start = archive.tellg();
  // A stream that cannot tell its position, such as a pipe, is taken as no archive, before a byte
  // of it is used up.
  if (start == std::istream::pos_type(-1)) return nullptr;
  char head[4] = {};
  archive.read(head, sizeof head);
  const bool zip = archive.gcount() == 4 && IsZipArchive({head, sizeof head});
  // Input shorter than 4 bytes has set the end and fail bits, which must go before the seek. The
  // caller gets the stream back where it was and can read it as plain text.
  archive.clear();
  archive.seekg(start);
  if (!zip) return nullptr;

  ArchiveBytes bytes(archive, start);
  const Directory directory = FindDirectory(bytes);
  ArchiveEntry chat = FindChat(bytes, directory);
  // Bit 0 of the flags marks an encrypted entry.
  if ((chat.flags & 1) != 0) Refuse("is encrypted");
  if (chat.method != kStored && chat.method != kDeflated) {
    Refuse("holds the chat packed with method " + std::to_string(chat.method) +
           ", which is not read (only stored and deflated are)");
  }
  // Its bytes lie between its local header and the directory.
  if (chat.data > directory.offset) Damaged();
  char local[kLocalHeaderSize];
  ReadExactly(bytes.At(chat.data), local, sizeof local);
  if (Read32(local) != kLocalHeader) Damaged();
  // The local header has its own name and extra lengths, which may differ from the directory's, so
  // these are the ones to skip. At offset 0 with lengths 9 and 28 the data starts at 30 + 9 + 28 =
  // 67.
  chat.data += kLocalHeaderSize + Read16(local + 26) + Read16(local + 28);
  if (chat.data > directory.offset || chat.compressed > directory.offset - chat.data) Damaged();
  // Checks the declared size before anything is unpacked: stored bytes must match it exactly, and
  // deflated ones may grow only by a fixed factor.
  if (chat.method == kStored ? chat.size != chat.compressed
                             : chat.size > (chat.compressed + 1) * kMostInflatedPerByte) {
    Refuse("gives its chat text a size its bytes cannot hold (a zip bomb?)");
  }
  // The Inflater does not seek, so the archive must stand at the entry's first byte when it is
  // handed over.
  bytes.At(chat.data);
  return std::unique_ptr<ArchivedChat>(new ArchivedChat(archive, chat));
}

// The Inflater keeps references to archive and fault_, so the caller's stream must outlive this
// object.
ArchivedChat::ArchivedChat(std::istream& archive, const ArchiveEntry& entry)
    : size_(entry.size),
      inflater_(std::make_unique<Inflater>(archive, entry, fault_)),
      text_(inflater_.get()) {}

// Defined here because destroying the Inflater needs its full definition, which is in this file.
ArchivedChat::~ArchivedChat() = default;

}  // namespace besedka::knowledge
