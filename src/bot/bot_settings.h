// The settings of besedka-bot: one TOML file.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "service/chat_service.h"

namespace besedka {

inline constexpr std::string_view kDefaultApiUrl = "https://api.telegram.org";
inline constexpr std::string_view kTokenVariable = "BESEDKA_TELEGRAM_TOKEN";

struct TelegramSettings {
  std::optional<std::filesystem::path> token_file;  // else the token is in kTokenVariable
  std::string api_url{kDefaultApiUrl};
  std::optional<std::filesystem::path> ca_file;  // an extra certificate authority
};

struct BotSettings {
  std::filesystem::path base_folder;  // the folder that holds Base
  ServiceSettings service;
  TelegramSettings telegram;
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
