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

// The archive's bytes: each entry's local header and data, then the
// directory and its end record.
inline std::string ZipOf(const std::vector<ZipEntry>& entries) {
  std::string archive, directory;
  for (const ZipEntry& entry : entries) {
    const std::string data = entry.deflated ? Deflated(entry.content) : entry.content;
    const auto crc = static_cast<std::uint32_t>(
        entry.said_crc >= 0 ? entry.said_crc
                            : crc32(0, reinterpret_cast<const Bytef*>(entry.content.data()),
                                    static_cast<uInt>(entry.content.size())));
    const auto size =
        static_cast<std::uint32_t>(entry.said_size >= 0 ? entry.said_size : entry.content.size());
    const std::uint16_t method = entry.deflated ? 8 : 0;
    const auto offset = static_cast<std::uint32_t>(archive.size());
    // The fields both headers share, from "version needed" to the name's length.
    std::string common;
    Put16(common, 20);
    Put16(common, entry.flags);
    Put16(common, method);
    Put32(common, 0);  // time and date
    Put32(common, crc);
    Put32(common, static_cast<std::uint32_t>(data.size()));
    Put32(common, size);
    Put16(common, static_cast<std::uint32_t>(entry.name.size()));
    Put16(common, 0);  // extra field
    Put32(archive, 0x04034b50);
    archive += common + entry.name + data;
    Put32(directory, 0x02014b50);
    Put16(directory, 20);  // made by
    directory += common;
    Put16(directory, 0);  // comment
    Put16(directory, 0);  // disk
    Put16(directory, 0);  // internal attributes
    Put32(directory, 0);  // external attributes
    Put32(directory, offset);
    directory += entry.name;
  }
  const auto directory_offset = static_cast<std::uint32_t>(archive.size());
  archive += directory;
  Put32(archive, 0x06054b50);
  Put16(archive, 0);
  Put16(archive, 0);
  Put16(archive, static_cast<std::uint32_t>(entries.size()));
  Put16(archive, static_cast<std::uint32_t>(entries.size()));
  Put32(archive, static_cast<std::uint32_t>(directory.size()));
  Put32(archive, directory_offset);
  Put16(archive, 0);
  return archive;
}

}  // namespace besedka::knowledge::test
