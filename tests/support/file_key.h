// How the in-memory file systems of the tests file a name: letter case and
// the separator do not matter, as on the disk.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace besedka::test_support {

inline std::string FileKey(std::string_view name) {
  std::string key;
  key.reserve(name.size());
  for (char c : name) {
    key += c == '/' ? '\\'
                    : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return key;
}

}  // namespace besedka::test_support
