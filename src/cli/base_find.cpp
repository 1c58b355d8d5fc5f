// besedka-base find: searching phrase base files ignoring letter case.
#include "cli/base_find.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string_view>

#include "text/cp1251.h"
#include "base/line_store.h"
#include "base/base_files.h"
#include "text/letter_case.h"

namespace besedka {
namespace {

// The store's message, with the file's name when the message lacks it.
std::string Describe(const StoreError& error, const std::string& name) {
  const std::string message = error.what();
  if (message.find(name) != std::string::npos) return message;
  return message + " (" + name + ")";
}

struct Search {
  std::string folded_text;
  bool found = false;
};

// Prints the matching lines of a loaded file.
void PrintMatches(const LineStore& store, const std::string& shown_name, Search& search,
                  std::ostream& out) {
  const std::vector<std::string>& lines = store.Lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (FoldLetterCase(lines[i]).find(search.folded_text) == std::string::npos) continue;
    out << shown_name << ':' << i + 1 << ':' << Cp1251ToUtf8(lines[i]) << '\n';
    search.found = true;
  }
}

}  // namespace

int FindInBase(const std::string& text, const std::vector<std::string>& names,
               std::ostream& out, std::ostream& err, FileSystem& files) {
  if (const std::string problem = Cp1251Problem(text); !problem.empty()) {
    err << "besedka-base: no phrase base line can hold the text: Windows-1251 has no form "
           "for "
        << problem << "\n";
    return 1;
  }
  Search search{FoldLetterCase(Utf8ToCp1251(text))};
  bool failed = false;
  LineStore store(&files);
  if (names.empty()) {
    bool any_opened = false;
    // Without names, the files the program answers from.
    for (std::string_view file : kPhraseBaseFiles) {
      const std::string name(file);
      // Named with the system's own separator, as the user would type it.
      std::string shown_name = name;
      std::replace(shown_name.begin(), shown_name.end(), '\\',
                   static_cast<char>(std::filesystem::path::preferred_separator));
      try {
        store.LoadFromFile(name);
      } catch (const StoreError& error) {
        // A file the base lacks has nothing to find; one that would not
        // read to its end is worth knowing about.
        if (error.what() != "Cannot open file " + name) {
          err << "besedka-base: " << Describe(error, shown_name) << "\n";
          failed = true;
        }
        continue;
      }
      any_opened = true;
      PrintMatches(store, shown_name, search, out);
    }
    if (!any_opened && !failed) {
      err << "besedka-base: no phrase base file in the folder Base of the current folder\n";
      return 2;
    }
  } else {
    for (const std::string& name : names) {
      try {
        store.LoadFromFile(name);
      } catch (const StoreError& error) {
        err << "besedka-base: " << Describe(error, name) << "\n";
        failed = true;
        continue;
      }
      PrintMatches(store, name, search, out);
    }
  }
  out.flush();
  if (!out) {
    err << "besedka-base: cannot write to standard output\n";
    return 2;
  }
  if (failed) return 2;
  return search.found ? 0 : 1;
}

}  // namespace besedka
