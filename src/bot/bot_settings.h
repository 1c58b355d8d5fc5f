// The settings of besedka-bot: one TOML file.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "irc/irc_session.h"
#include "irc_adapter/irc_connection.h"
#include "service/chat_service.h"

namespace besedka {

inline constexpr std::string_view kDefaultApiUrl = "https://api.telegram.org";
inline constexpr std::string_view kTokenVariable = "BESEDKA_TELEGRAM_TOKEN";

struct TelegramSettings {
  std::optional<std::filesystem::path> token_file;  // else the token is in kTokenVariable
  std::string api_url{kDefaultApiUrl};
  std::optional<std::filesystem::path> ca_file;  // an extra certificate authority
};

// One [irc.NAME] table; its admins and remarks are in the service's rules
// under the same label.
struct IrcNetworkSettings {
  std::string label;  // NAME
  irc::ConnectionSettings connection;
  // Without the SASL password, which is read from its file at the start.
  irc::SessionSettings session;
  std::optional<std::filesystem::path> sasl_password_file;
};

struct BotSettings {
  std::filesystem::path base_folder;  // the folder that holds Base
  ServiceSettings service;
  bool has_telegram = false;  // a [telegram] table: else IRC alone
  TelegramSettings telegram;
  std::vector<IrcNetworkSettings> irc;
};

// A setting that is wrong; what() names the file and the line.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The settings in text, read from the file named file_name (for the
// messages). A relative base or file is taken from the settings file's
// folder; without base, default_base. Throws SettingsError.
BotSettings ParseBotSettings(std::string_view text, const std::filesystem::path& file_name,
                             const std::filesystem::path& default_base);

// Reads and parses the file.
BotSettings ReadBotSettings(const std::filesystem::path& file_name,
                            const std::filesystem::path& default_base);

}  // namespace besedka
