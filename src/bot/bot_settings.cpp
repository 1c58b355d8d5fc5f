// The settings file, read with toml++.
#include "bot/bot_settings.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <toml++/toml.h>

namespace besedka {
namespace {

// "FILE:LINE: message".
[[noreturn]] void Fail(const std::filesystem::path& file, const toml::source_region& where,
                       const std::string& message) {
  std::string text = file.string();
  if (where.begin.line != 0) text += ":" + std::to_string(where.begin.line);
  throw SettingsError(text + ": " + message);
}

class Reader {
 public:
  Reader(const std::filesystem::path& file) : file_(file) {}

  std::string String(const toml::node& node, std::string_view key) const {
    const auto value = node.value<std::string>();
    if (!node.is_string() || !value) Fail(file_, node.source(), Quoted(key) + " must be a text");
    return *value;
  }

  bool Bool(const toml::node& node, std::string_view key) const {
    if (!node.is_boolean()) Fail(file_, node.source(), Quoted(key) + " must be true or false");
    return *node.value<bool>();
  }

  std::int64_t Integer(const toml::node& node, std::string_view key, std::int64_t least) const {
    if (!node.is_integer() || *node.value<std::int64_t>() < least) {
      Fail(file_, node.source(),
           Quoted(key) + " must be a whole number of at least " + std::to_string(least));
    }
    return *node.value<std::int64_t>();
  }

  std::vector<std::int64_t> Ids(const toml::node& node, std::string_view key) const {
    const toml::array* array = node.as_array();
    if (array == nullptr) Fail(file_, node.source(), Quoted(key) + " must be a list of ids");
    std::vector<std::int64_t> ids;
    for (const toml::node& element : *array) {
      if (!element.is_integer()) {
        Fail(file_, element.source(), Quoted(key) + " must be a list of ids (whole numbers)");
      }
      ids.push_back(*element.value<std::int64_t>());
    }
    return ids;
  }

  std::filesystem::path Path(const toml::node& node, std::string_view key) const {
    const std::filesystem::path path = String(node, key);
    if (path.empty()) Fail(file_, node.source(), Quoted(key) + " must not be empty");
    return path.is_absolute() ? path : file_.parent_path() / path;
  }

  using KeyReader = std::function<void(const toml::node&)>;

  // Reads every key of table through its reader; a key without one is an error.
  void Table(const toml::table& table, std::string_view where,
             const std::map<std::string, KeyReader, std::less<>>& readers) const {
    for (const auto& [key, node] : table) {
      const auto reader = readers.find(key.str());
      if (reader == readers.end()) {
        Fail(file_, key.source(), "unknown setting " + Quoted(key.str()) + where_in(where));
      }
      reader->second(node);
    }
  }

  static std::string Quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }

 private:
  static std::string where_in(std::string_view where) {
    return where.empty() ? std::string() : " in [" + std::string(where) + "]";
  }
  const std::filesystem::path& file_;
};

}  // namespace

BotSettings ParseBotSettings(std::string_view text, const std::filesystem::path& file_name,
                             const std::filesystem::path& default_base) {
  toml::table root;
  try {
    root = toml::parse(text, file_name.string());
  } catch (const toml::parse_error& error) {
    Fail(file_name, error.source(), std::string(error.description()));
  }
  const Reader read(file_name);
  BotSettings settings;
  settings.base_folder = default_base;
  bool has_telegram = false;
  read.Table(root, "", {
      {"base", [&](const toml::node& node) { settings.base_folder = read.Path(node, "base"); }},
      {"admins", [&](const toml::node& node) { settings.service.admins = read.Ids(node, "admins"); }},
      {"telegram", [&](const toml::node& node) {
         const toml::table* table = node.as_table();
         if (table == nullptr) Fail(file_name, node.source(), "\"telegram\" must be a table");
         has_telegram = true;
         TelegramSettings& telegram = settings.telegram;
         ServiceSettings& service = settings.service;
         read.Table(*table, "telegram", {
             {"token_file", [&](const toml::node& value) {
                telegram.token_file = read.Path(value, "token_file");
              }},
             {"api_url", [&](const toml::node& value) {
                telegram.api_url = read.String(value, "api_url");
                if (!telegram.api_url.starts_with("https://") &&
                    !telegram.api_url.starts_with("http://")) {
                  Fail(file_name, value.source(), "\"api_url\" must start with https:// or http://");
                }
                while (telegram.api_url.ends_with('/')) telegram.api_url.pop_back();
              }},
             {"ca_file", [&](const toml::node& value) {
                telegram.ca_file = read.Path(value, "ca_file");
              }},
             {"chats", [&](const toml::node& value) {
                if (value.is_string()) {
                  if (read.String(value, "chats") != "all") {
                    Fail(file_name, value.source(), "\"chats\" must be \"all\" or a list of chat ids");
                  }
                  service.all_chats = true;
                  return;
                }
                service.all_chats = false;
                service.chats = read.Ids(value, "chats");
              }},
             {"remarks", [&](const toml::node& value) { service.remarks = read.Bool(value, "remarks"); }},
             {"chat_interval_ms", [&](const toml::node& value) {
                service.pacing.chat_interval =
                    std::chrono::milliseconds(read.Integer(value, "chat_interval_ms", 0));
              }},
             {"group_messages_per_minute", [&](const toml::node& value) {
                service.pacing.group_per_minute =
                    static_cast<int>(read.Integer(value, "group_messages_per_minute", 1));
              }},
             {"messages_per_second", [&](const toml::node& value) {
                service.pacing.all_per_second =
                    static_cast<int>(read.Integer(value, "messages_per_second", 1));
              }},
         });
       }},
  });
  if (!has_telegram) Fail(file_name, {}, "no [telegram] table: nothing to serve");
  return settings;
}

BotSettings ReadBotSettings(const std::filesystem::path& file_name,
                            const std::filesystem::path& default_base) {
  std::ifstream in(file_name, std::ios::binary);
  if (!in) throw SettingsError(file_name.string() + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return ParseBotSettings(text.str(), file_name, default_base);
}

}  // namespace besedka
