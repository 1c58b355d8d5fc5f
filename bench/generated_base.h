// Generated phrase bases for the benchmarks: knowledge files of any number
// of key lines made of realistic Russian phrases, each key with one to five
// replies, saved as Rich Text exactly as the program saves them.
#pragma once

#ifdef _WIN32
#include <fstream>
#include <iterator>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "text/cp1251.h"
#include "rich_text/rich_text.h"
#include "engine/fixed_lists.h"
#include "engine/normalize.h"
#include "engine/scanner.h"
#include "rich_text_of.h"

namespace besedka::bench {

namespace fs = std::filesystem;

// ---- Raw file access, as a floor does it ----------------------------------

#ifdef _WIN32

// Windows builds read and write through the C++ library: their figures are
// not compared with floors.
inline std::string ReadRaw(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void ReadRawInto(const fs::path& path, std::string& buffer) { buffer = ReadRaw(path); }

inline void WriteRaw(const fs::path& path, std::string_view data) {
  const fs::path temporary = path.parent_path() / ("." + path.filename().string() + ".floor");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out) throw std::runtime_error("cannot write " + temporary.string());
  }
  fs::rename(temporary, path);
}

#else

inline std::string ReadRaw(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path.string());
  std::string data;
  struct stat status;
  if (::fstat(fd, &status) == 0) data.reserve(static_cast<std::size_t>(status.st_size));
  char buffer[64 * 1024];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
    data.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return data;
}

// Reads the whole file into buffer, which keeps its capacity from one read
// to the next: the floor of a read is the copy out of the page cache, not
// the page faults of a fresh buffer.
inline void ReadRawInto(const fs::path& path, std::string& buffer) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path.string());
  struct stat status;
  std::size_t size = 0;
  if (::fstat(fd, &status) == 0) size = static_cast<std::size_t>(status.st_size);
  buffer.resize(size);
  std::size_t done = 0;
  for (;;) {
    if (done == buffer.size()) buffer.resize(buffer.size() + 64 * 1024);
    const ssize_t got = ::read(fd, buffer.data() + done, buffer.size() - done);
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  buffer.resize(done);
  ::close(fd);
}

inline void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Temporary file, write, fsync, rename over the target, fsync the folder:
// the same syncs as the program's durable replace.
inline void WriteRaw(const fs::path& path, std::string_view data) {
  std::string name = path.filename().string();
  name.insert(0, 1, '.');
  name.append(".floor");
  const fs::path temporary = path.parent_path() / name;
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw std::runtime_error("cannot create " + temporary.string());
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) throw std::runtime_error("cannot write " + temporary.string());
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  ::fsync(fd);
  ::close(fd);
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    throw std::runtime_error("cannot rename " + temporary.string());
  }
  SyncFolder(path.parent_path());
}

#endif  // _WIN32

// ---- The phrases ------------------------------------------------------------

// Key phrases are "<when> ты <did> <what> <where> <with whom>" with "?" or
// ".": 20^5 distinct phrases, enough for a million key lines.
constexpr const char* kWhen[] = {
    "вчера",  "сегодня", "утром", "вечером", "зимой", "летом",  "весной",
    "осенью", "ночью",   "днём",  "недавно", "однажды", "тогда", "потом",
    "давно",  "рано",    "поздно", "всегда", "иногда", "часто"};
constexpr const char* kDid[] = {
    "читал",  "видел",  "искал",    "купил",  "нашёл",  "любил",  "слушал",
    "рисовал", "чинил", "готовил",  "ждал",   "встречал", "помнил", "знал",
    "писал",  "строил", "мыл",      "носил",  "учил",   "хвалил"};
constexpr const char* kWhat[] = {
    "книгу",  "фильм",   "кота",  "машину", "письмо", "песню",  "картину",
    "дом",    "суп",     "друга", "маму",   "поезд",  "телефон", "велосипед",
    "цветы",  "торт",    "мяч",   "стол",   "сад",    "город"};
constexpr const char* kWhere[] = {
    "дома",     "на работе", "в парке",   "у реки",   "в школе",  "на даче",  "в лесу",
    "в городе", "у друзей",  "на кухне",  "в саду",   "в метро",  "на море",  "в деревне",
    "в магазине", "во дворе", "на улице", "в кафе",   "в гостях", "на вокзале"};
constexpr const char* kWith[] = {
    "с мамой",   "с папой",   "с братом",  "с сестрой", "с другом", "с подругой", "один",
    "с соседом", "с бабушкой", "с дедушкой", "с коллегой", "с женой", "с мужем", "с детьми",
    "с котом",   "с собакой", "с классом", "с командой", "с тётей", "с дядей"};
constexpr const char* kReplies[] = {
    "Да, конечно.",      "Нет, не помню.",      "Было дело.",         "А что?",
    "Ну да.",            "Может быть.",         "Не знаю.",           "Конечно, а ты?",
    "Ещё бы!",           "Очень давно.",        "Зачем тебе это?",    "Это секрет.",
    "Ага, и мне понравилось.", "Нет, но хотелось бы.", "Спроси что-нибудь другое.",
    "Почти каждый день.", "Только по выходным.", "Не скажу.",         "Мне было весело.",
    "Расскажу потом."};

inline std::string Cp(std::string_view utf8) { return Utf8ToCp1251(utf8); }

inline bool IsAbusive(const std::string& input_upper) {
  const std::vector<std::string>& list = AbuseList();
  for (std::size_t i = 1; i < list.size(); ++i) {
    if (ScanInput(input_upper, list[i])) return true;
  }
  return false;
}

// The shown form of a phrase typed in lowercase, as a user would type it.
inline std::string Lowercase(std::string text) {
  for (char& ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= 0xC0 && byte <= 0xDF) ch = static_cast<char>(byte + 0x20);
  }
  return text;
}

// The lines of a generated phrase base.
struct BaseLines {
  std::vector<std::string> words;  // "Base\Words.Dat": a title, then key lines
  std::vector<std::string> w1, w2; // "Base\W1.Dat" and "Base\W2.Dat"
  std::string first_input;  // typed text found by the first key line only
  std::string last_input;   // typed text found by the last key line only
  std::string last_shown;   // shown form of the last key, ending in "?"
};

inline BaseLines GenerateLines(int key_count) {
  if (key_count < 2) throw std::invalid_argument("a generated base needs two key lines");
  std::mt19937 random(20241213u + static_cast<unsigned>(key_count));
  // A random sample of distinct phrase numbers: a partial shuffle.
  constexpr std::uint32_t kCombos = 20u * 20u * 20u * 20u * 20u;
  std::vector<std::uint32_t> combos(kCombos);
  for (std::uint32_t i = 0; i < kCombos; ++i) combos[i] = i;
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(key_count); ++i) {
    std::uniform_int_distribution<std::uint32_t> pick(i, kCombos - 1);
    std::swap(combos[i], combos[pick(random)]);
  }

  std::vector<std::string> shown;
  shown.reserve(static_cast<std::size_t>(key_count));
  for (int i = 0; i < key_count; ++i) {
    const std::uint32_t c = combos[static_cast<std::size_t>(i)];
    std::string phrase = std::string(kWhen[c % 20]) + " ты " + kDid[c / 20 % 20] + " " +
                         kWhat[c / 400 % 20] + " " + kWhere[c / 8000 % 20] + " " +
                         kWith[c / 160000 % 20];
    phrase += (i % 2 == 0) ? "?" : ".";
    shown.push_back(CapitalizeFirst(Cp(phrase)));
  }
  std::vector<std::string> keys;
  keys.reserve(shown.size());
  for (const std::string& phrase : shown) keys.push_back(CyrUpper(phrase));

  // The first key must not be abusive; the last must carry a "?" (so that,
  // as the previous reply, it sends the filing to W1) and be found in its
  // own text only: no earlier key may occur in it, and no abuse entry.
  std::size_t first = 0;
  while (IsAbusive(keys[first])) ++first;
  std::swap(keys[first], keys.front());
  std::swap(shown[first], shown.front());
  auto usable_last = [&](std::size_t index) {
    if (keys[index].back() != '?' || IsAbusive(keys[index])) return false;
    for (std::size_t k = 0; k < keys.size(); ++k) {
      if (k != index && ScanInput(keys[index], keys[k])) return false;
    }
    return true;
  };
  std::size_t last = keys.size() - 1;
  while (!usable_last(last)) --last;
  std::swap(keys[last], keys.back());
  std::swap(shown[last], shown.back());

  BaseLines base;
  base.words.reserve(keys.size() + 1);
  base.words.push_back(Cp("Фразы"));
  std::uniform_int_distribution<int> reply_count(1, 5), reply(0, 19);
  for (const std::string& key : keys) {
    std::string line = key + "^";
    for (int r = reply_count(random); r > 0; --r) line += Cp(kReplies[reply(random)]) + ";";
    base.words.push_back(std::move(line));
  }
  for (int i = 0; i < key_count / 2; ++i) {
    base.w1.push_back(Cp(kReplies[reply(random)]));
    base.w2.push_back(shown[static_cast<std::size_t>(i)]);
  }
  base.first_input = Lowercase(shown.front());
  base.last_input = Lowercase(shown.back());
  base.last_shown = shown.back();
  return base;
}

// The bytes of the lines, without line ends: what the knowledge is worth.
inline std::uint64_t DecodedBytes(const std::vector<std::string>& lines) {
  std::uint64_t bytes = 0;
  for (const std::string& line : lines) bytes += line.size();
  return bytes;
}

// A phrase base on disk, as the program saves it.
struct BaseFiles {
  std::string words, w1, w2;  // the Rich Text documents
};

// Writes "Base" under root (created when missing): the knowledge file and
// the two generic lists as Rich Text, the read-only lists as plain text, an
// empty log.
inline BaseFiles WriteBaseFolder(const fs::path& root, const BaseLines& lines) {
  fs::create_directories(root / "Base");
  BaseFiles files{test_support::RichTextOf(lines.words), test_support::RichTextOf(lines.w1), test_support::RichTextOf(lines.w2)};
  WriteRaw(root / "Base" / "Words.Dat", files.words);
  WriteRaw(root / "Base" / "W1.Dat", files.w1);
  WriteRaw(root / "Base" / "W2.Dat", files.w2);
  for (const char* list : {"X.Dat", "Povtor.Dat", "BigString.Dat", "Pause.Dat"}) {
    WriteRaw(root / "Base" / list, Cp("Ну и ну.\r\n"));
  }
  WriteRaw(root / "Base" / "Log.Tovrel", "");
  return files;
}

// A fresh temporary folder.
inline fs::path MakeTemporaryFolder(const char* prefix) {
#ifdef _WIN32
  for (std::random_device random;;) {
    const fs::path folder =
        fs::temp_directory_path() / (std::string(prefix) + "-" + std::to_string(random()));
    if (fs::create_directory(folder)) return folder;
  }
#else
  std::string pattern = (fs::temp_directory_path() / prefix).string() + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
  return pattern;
#endif
}

}  // namespace besedka::bench
