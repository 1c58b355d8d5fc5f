// The settings file, read with toml++.
#include "bot/bot_settings.h"

#include <algorithm>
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
  // A line of 0 means there is no position to name, as when the whole file lacks something, so the
  // message then starts "FILE: " instead of, say, "FILE:7: ".
  std::string text = file.string();
  if (where.begin.line != 0) text += ":" + std::to_string(where.begin.line);
  throw SettingsError(text + ": " + message);
}

// Checks one TOML node at a time and hands back its C++ value. A node of the wrong type or out of
// range goes to Fail, so a caller gets a valid value or a SettingsError; key serves only to word
// the message.
class Reader {
 public:
  Reader(const std::filesystem::path& file) : file_(file) {}

  std::string String(const toml::node& node, std::string_view key) const {
    const auto value = node.value<std::string>();
    // The node's type is tested besides the value because toml++'s value() may convert from a
    // neighbouring type; the other readers test it for the same reason.
    if (!node.is_string() || !value) Fail(file_, node.source(), Quoted(key) + " must be a text");
    return *value;
  }

  bool Bool(const toml::node& node, std::string_view key) const {
    // value<bool>() would also take an integer, so without this test 1 would pass for true.
    if (!node.is_boolean()) Fail(file_, node.source(), Quoted(key) + " must be true or false");
    return *node.value<bool>();
  }

  std::int64_t Integer(const toml::node& node, std::string_view key, std::int64_t least) const {
    // The type test must come first: it rejects 3.0 and true, which value() could convert, and it
    // ensures that the optional holds a number before it is dereferenced.
    if (!node.is_integer() || *node.value<std::int64_t>() < least) {
      Fail(file_, node.source(),
           Quoted(key) + " must be a whole number of at least " + std::to_string(least));
    }
    return *node.value<std::int64_t>();
  }

  std::vector<std::string> Texts(const toml::node& node, std::string_view key) const {
    const toml::array* array = node.as_array();
    if (array == nullptr) Fail(file_, node.source(), Quoted(key) + " must be a list of texts");
    std::vector<std::string> texts;
    // Each element goes through String, so one number among the texts fails the whole list, with
    // the element's own line and the list's key in the message.
    for (const toml::node& element : *array) texts.push_back(String(element, key));
    return texts;
  }

  // A name sent on the wire (a nick, a user name): not empty, with no blank
  // or control that would end or cut a line.
  std::string WireName(const toml::node& node, std::string_view key) const {
    std::string name = String(node, key);
    // In an IRC line a leading ":" marks the last parameter, which runs to the end of the line,
    // and a comma separates several targets, so neither may appear there in a name.
    const bool bad = name.empty() || name.front() == ':' ||
                     std::ranges::any_of(name, [](char c) {
                       // The cast keeps UTF-8 names valid: where char is signed, the byte 0xD0 of
                       // a Cyrillic letter is -48, which would count as below 0x20.
                       return c == ' ' || c == ',' || static_cast<unsigned char>(c) < 0x20;
                     });
    if (bad) Fail(file_, node.source(), Quoted(key) + " must be a name without blanks");
    return name;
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

  // Resolves a relative path against the settings file's folder, not the working directory:
  // "token" in /etc/besedka/bot.toml becomes /etc/besedka/token. If the settings file was itself
  // named without a folder, parent_path() is empty and the path stays as written.
  std::filesystem::path Path(const toml::node& node, std::string_view key) const {
    const std::filesystem::path path = String(node, key);
    if (path.empty()) Fail(file_, node.source(), Quoted(key) + " must not be empty");
    return path.is_absolute() ? path : file_.parent_path() / path;
  }

  using KeyReader = std::function<void(const toml::node&)>;

  // Reads every key of table through its reader; a key without one is an error.
  void Table(const toml::table& table, std::string_view where,
             const std::map<std::string, KeyReader, std::less<>>& readers) const {
    // The loop goes over the keys present in the file, so a missing key calls no reader and keeps
    // its default; required keys are for the caller to check afterwards. A toml++ table is sorted
    // by key, so readers don't run in the file's order and none may rely on another having run.
    for (const auto& [key, node] : table) {
      // std::less<> in the map's type lets find take the key's string_view without building a
      // std::string.
      const auto reader = readers.find(key.str());
      if (reader == readers.end()) {
        Fail(file_, key.source(), "unknown setting " + Quoted(key.str()) + where_in(where));
      }
      reader->second(node);
    }
  }

  static std::string Quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }

 private:
  // The root table is passed with an empty name, and its messages then end without " in [...]".
  static std::string where_in(std::string_view where) {
    return where.empty() ? std::string() : " in [" + std::string(where) + "]";
  }
  // Only a reference is kept, so the path given to the constructor must outlive the Reader.
  const std::filesystem::path& file_;
};

// A channel of the list: "#channel" or "#channel key".
irc::ChannelSetting ChannelOf(const Reader& read, const std::filesystem::path& file,
                              const toml::node& node) {
  const std::string text = read.String(node, "channels");
  irc::ChannelSetting channel;
  // "#room secret" has its blank at 5, giving the name "#room" and the key "secret". Without a
  // blank, find returns npos and substr takes the whole text as the name.
  const std::size_t blank = text.find(' ');
  channel.name = text.substr(0, blank);
  if (blank != std::string::npos) channel.key = text.substr(blank + 1);
  // Only the first blank splits the text, so a second one lands in the key and is refused here:
  // "#room a b" fails.
  const auto wire_safe = [](const std::string& part) {
    return std::ranges::none_of(part, [](char c) {
      return c == ' ' || c == ',' || static_cast<unsigned char>(c) < 0x20;
    });
  };
  const bool channel_mark = !channel.name.empty() && (channel.name.front() == '#' ||
                                                      channel.name.front() == '&');
  // The size test refuses a bare "#". A blank with nothing after it, as in "#room ", is an error
  // too and doesn't pass for a channel without a key.
  if (!channel_mark || channel.name.size() < 2 || !wire_safe(channel.name) ||
      (blank != std::string::npos && (channel.key.empty() || !wire_safe(channel.key)))) {
    Fail(file, node.source(), "\"channels\" must list \"#channel\" or \"#channel key\"");
  }
  return channel;
}

// Reads one [irc.NAME] table in two stages: the readers fill network and rules key by key, then
// the code after the table checks what must be present or go together and fills the defaults that
// depend on other keys. The network joins settings.irc only when all of that has passed.
void ReadIrcNetwork(const Reader& read, const std::filesystem::path& file,
                    const std::string& label, const toml::node& node, BotSettings& settings) {
  const toml::table* table = node.as_table();
  if (table == nullptr) Fail(file, node.source(), "\"irc." + label + "\" must be a table");
  if (label.empty()) Fail(file, node.source(), "an [irc.NAME] table needs a name");
  const std::string where = "irc." + label;
  IrcNetworkSettings network;
  network.label = label;
  irc::ConnectionSettings& connection = network.connection;
  irc::SessionSettings& session = network.session;
  // Indexing creates the entry for this label even when the table sets neither admins nor remarks.
  IrcRules& rules = settings.service.irc[label];
  // Kept apart from connection.port so that an unset port can be told from a given one once tls is
  // known.
  std::optional<int> port;
  bool has_nick = false;
  bool has_server = false;
  read.Table(*table, where, {
      {"server", [&](const toml::node& value) {
         connection.server = read.WireName(value, "server");
         has_server = true;
       }},
      {"port", [&](const toml::node& value) {
         port = static_cast<int>(read.Integer(value, "port", 1));
         if (*port > 65535) Fail(file, value.source(), "\"port\" must be at most 65535");
       }},
      {"tls", [&](const toml::node& value) { connection.tls = read.Bool(value, "tls"); }},
      {"tls_verify", [&](const toml::node& value) {
         connection.tls_verify = read.Bool(value, "tls_verify");
       }},
      {"ca_file", [&](const toml::node& value) {
         connection.ca_file = read.Path(value, "ca_file").string();
       }},
      {"nick", [&](const toml::node& value) {
         session.nick = read.WireName(value, "nick");
         has_nick = true;
       }},
      {"alternate_nicks", [&](const toml::node& value) {
         const toml::array* array = value.as_array();
         if (array == nullptr) Fail(file, value.source(), "\"alternate_nicks\" must be a list of nicks");
         for (const toml::node& nick : *array) {
           session.alternate_nicks.push_back(read.WireName(nick, "alternate_nicks"));
         }
       }},
      {"username", [&](const toml::node& value) { session.username = read.WireName(value, "username"); }},
      {"realname", [&](const toml::node& value) {
         session.realname = read.String(value, "realname");
         // Unlike WireName this lets blanks and commas through, since a real name may hold them;
         // only control characters, line ends among them, are refused.
         if (std::ranges::any_of(session.realname, [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
           Fail(file, value.source(), "\"realname\" must be one line");
         }
       }},
      {"password", [&](const toml::node& value) {
         session.password = read.WireName(value, "password");
       }},
      {"sasl_user", [&](const toml::node& value) { session.sasl_user = read.WireName(value, "sasl_user"); }},
      {"sasl_password_file", [&](const toml::node& value) {
         network.sasl_password_file = read.Path(value, "sasl_password_file");
       }},
      {"channels", [&](const toml::node& value) {
         const toml::array* array = value.as_array();
         if (array == nullptr) Fail(file, value.source(), "\"channels\" must be a list of texts");
         for (const toml::node& channel : *array) session.channels.push_back(ChannelOf(read, file, channel));
       }},
      {"encoding", [&](const toml::node& value) {
         // A name that WireEncodingNamed doesn't know comes back as an empty optional and becomes
         // an error here, so no default encoding silently replaces a misspelt one.
         const std::optional<irc::WireEncoding> encoding =
             irc::WireEncodingNamed(read.String(value, "encoding"));
         if (!encoding) {
           Fail(file, value.source(), "\"encoding\" must be \"utf-8\", \"cp1251\" or \"koi8-r\"");
         }
         session.encoding = *encoding;
       }},
      {"admins", [&](const toml::node& value) { rules.admins = read.Texts(value, "admins"); }},
      {"remarks", [&](const toml::node& value) { rules.remarks = read.Bool(value, "remarks"); }},
      // How long after a kick it joins again; the tests shorten it.
      {"rejoin_seconds", [&](const toml::node& value) {
         session.rejoin_wait = std::chrono::seconds(read.Integer(value, "rejoin_seconds", 0));
       }},
  });
  if (!has_server) Fail(file, node.source(), "[" + where + "] needs \"server\"");
  if (!has_nick) Fail(file, node.source(), "[" + where + "] needs \"nick\"");
  // True when just one of the two is given. With a user but no file, empty() is false and the
  // right side is true, so they differ; with both or neither, the two sides are equal.
  if (session.sasl_user.empty() != !network.sasl_password_file) {
    Fail(file, node.source(),
         "[" + where + "]: \"sasl_user\" and \"sasl_password_file\" go together");
  }
  // The default must wait until the whole table is read, because "port" and "nick" sort before
  // "tls": 6697 is the usual port for IRC over TLS, 6667 for plain IRC.
  connection.port = port.value_or(connection.tls ? 6697 : 6667);
  // The nick has passed WireName, so it is also fit to be sent as the user name.
  if (session.username.empty()) session.username = session.nick;
  if (session.realname.empty()) session.realname = "besedka";
  session.version = "besedka-bot";
  // The move comes last because connection and session are references into network and are empty
  // shells after it.
  settings.irc.push_back(std::move(network));
}

}  // namespace

// Parses the text, then walks the root table with one reader per top-level key; the readers for
// "irc" and "telegram" walk their own tables the same way, so an unknown key at any of these
// levels is an error. The values land straight in settings, which is returned only if nothing
// threw.
BotSettings ParseBotSettings(std::string_view text, const std::filesystem::path& file_name,
                             const std::filesystem::path& default_base) {
  toml::table root;
  try {
    root = toml::parse(text, file_name.string());
  } catch (const toml::parse_error& error) {
    // Turns toml++'s exception into a SettingsError, so syntax errors and wrong values reach the
    // caller as one type in one format.
    Fail(file_name, error.source(), std::string(error.description()));
  }
  const Reader read(file_name);
  BotSettings settings;
  // Set before the table is read, so that a "base" key overrides it.
  settings.base_folder = default_base;
  bool& has_telegram = settings.has_telegram;
  read.Table(root, "", {
      {"irc", [&](const toml::node& node) {
         const toml::table* table = node.as_table();
         if (table == nullptr) Fail(file_name, node.source(), "\"irc\" must hold [irc.NAME] tables");
         // Each key under irc counts as a network's label. A setting written straight into [irc],
         // such as server = "host", is therefore taken for a network named "server" and refused
         // because it isn't a table.
         for (const auto& [label, network] : *table) {
           ReadIrcNetwork(read, file_name, std::string(label.str()), network, settings);
         }
       }},
      {"base", [&](const toml::node& node) { settings.base_folder = read.Path(node, "base"); }},
      {"admins", [&](const toml::node& node) { settings.service.admins = read.Ids(node, "admins"); }},
      {"telegram", [&](const toml::node& node) {
         const toml::table* table = node.as_table();
         if (table == nullptr) Fail(file_name, node.source(), "\"telegram\" must be a table");
         // The table's presence alone sets this, even if it is empty; token_file may be left out,
         // as the token can come from the environment.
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
                  // Returns early because Ids below accepts only an array and would fail on this
                  // string.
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
  if (!has_telegram && settings.irc.empty()) {
    Fail(file_name, {}, "no [telegram] table and no [irc.NAME] table: nothing to serve");
  }
  return settings;
}

BotSettings ReadBotSettings(const std::filesystem::path& file_name,
                            const std::filesystem::path& default_base) {
  // Binary mode hands the parser the bytes as they are on disk. An empty file opens and parses
  // well, and is then refused by ParseBotSettings for having nothing to serve.
  std::ifstream in(file_name, std::ios::binary);
  if (!in) throw SettingsError(file_name.string() + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return ParseBotSettings(text.str(), file_name, default_base);
}

}  // namespace besedka
