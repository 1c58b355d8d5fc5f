// Zip archives made in a test: entries stored or deflated, and the lies a
// hostile archive tells (sizes, checksums, flags) told on purpose.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace besedka::knowledge::test {

struct ZipEntry {
  std::string name;
  std::string content;
  bool deflated = true;
  std::uint16_t flags = 0;
  // What the directory says, when it lies: the size, the CRC.
  std::int64_t said_size = -1;
  std::int64_t said_crc = -1;
};

inline void Put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

inline void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

inline std::string Deflated(const std::string& content) {
  z_stream stream{};
  deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, static_cast<uLong>(content.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
  stream.avail_in = static_cast<uInt>(content.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

inline void Put64(std::string& out, std::uint64_t value) {
  Put32(out, static_cast<std::uint32_t>(value));
  Put32(out, static_cast<std::uint32_t>(value >> 32));
}

// The archive's bytes: each entry's local header and data, then the
// directory and its end record; in the ZIP64 form, the sizes and offsets
// in ZIP64 fields and records, as archivers write them past 4 GiB.
inline std::string ZipOf(const std::vector<ZipEntry>& entries, bool zip64 = false) {
  constexpr std::uint32_t kFull = 0xFFFFFFFF;
  std::string archive, directory;
  for (const ZipEntry& entry : entries) {
    const std::string data = entry.deflated ? Deflated(entry.content) : entry.content;
    const auto crc = static_cast<std::uint32_t>(
        entry.said_crc >= 0 ? entry.said_crc
                            : crc32(0, reinterpret_cast<const Bytef*>(entry.content.data()),
                                    static_cast<uInt>(entry.content.size())));
    const auto size = static_cast<std::uint64_t>(entry.said_size >= 0 ? entry.said_size
                                                                      : entry.content.size());
    const std::uint64_t offset = archive.size();
    std::string zip64_field;
    if (zip64) {
      Put16(zip64_field, 1);
      Put16(zip64_field, 24);
      Put64(zip64_field, size);
      Put64(zip64_field, data.size());
      Put64(zip64_field, offset);
    }
    // The fields both headers share, from "version needed" to the extra
    // field's length.
    const auto common = [&](std::size_t extra_size) {
      std::string fields;
      Put16(fields, zip64 ? 45 : 20);
      Put16(fields, entry.flags);
      Put16(fields, entry.deflated ? 8 : 0);
      Put32(fields, 0);  // time and date
      Put32(fields, crc);
      Put32(fields, zip64 ? kFull : static_cast<std::uint32_t>(data.size()));
      Put32(fields, zip64 ? kFull : static_cast<std::uint32_t>(size));
      Put16(fields, static_cast<std::uint32_t>(entry.name.size()));
      Put16(fields, static_cast<std::uint32_t>(extra_size));
      return fields;
    };
    const std::string local_extra = zip64 ? zip64_field.substr(0, 20) : "";
    Put32(archive, 0x04034b50);
    archive += common(local_extra.size()) + entry.name + local_extra + data;
    Put32(directory, 0x02014b50);
    Put16(directory, 45);  // made by
    directory += common(zip64_field.size());
    Put16(directory, 0);  // comment
    Put16(directory, 0);  // disk
    Put16(directory, 0);  // internal attributes
    Put32(directory, 0);  // external attributes
    Put32(directory, zip64 ? kFull : static_cast<std::uint32_t>(offset));
    directory += entry.name + zip64_field;
  }
  const std::uint64_t directory_offset = archive.size();
  archive += directory;
  if (zip64) {
    const std::uint64_t record_offset = archive.size();
    Put32(archive, 0x06064b50);
    Put64(archive, 44);  // the record's size after this field
    Put16(archive, 45);
    Put16(archive, 45);
    Put32(archive, 0);
    Put32(archive, 0);
    Put64(archive, entries.size());
    Put64(archive, entries.size());
    Put64(archive, directory.size());
    Put64(archive, directory_offset);
    Put32(archive, 0x07064b50);
    Put32(archive, 0);
    Put64(archive, record_offset);
    Put32(archive, 1);
  }
  Put32(archive, 0x06054b50);
  Put16(archive, 0);
  Put16(archive, 0);
  Put16(archive, zip64 ? 0xFFFF : static_cast<std::uint32_t>(entries.size()));
  Put16(archive, zip64 ? 0xFFFF : static_cast<std::uint32_t>(entries.size()));
  Put32(archive, zip64 ? kFull : static_cast<std::uint32_t>(directory.size()));
  Put32(archive, zip64 ? kFull : static_cast<std::uint32_t>(directory_offset));
  Put16(archive, 0);
  return archive;
}

}  // namespace besedka::knowledge::test
