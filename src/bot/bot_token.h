// The bot's token: a password, read from its file or the environment, and
// kept out of every text the program shows.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bot/bot_settings.h"

namespace besedka {

// The token, from the settings' token file or else from the environment
// variable. warnings gets a line when the file can be read by others.
// Throws SettingsError, whose message never holds the token.
std::string ReadBotToken(const TelegramSettings& settings, std::vector<std::string>& warnings);

// A secret kept in a file (the token, an IRC password): its first line,
// blanks and the line end at both ends taken off. warnings gets a line when
// the file can be read by others. Throws SettingsError naming what, never
// holding the secret.
std::string ReadSecretFile(const std::filesystem::path& file, const std::string& what,
                           std::vector<std::string>& warnings);

// Whether text has the form of a bot token: digits, ":", then letters,
// digits, "_" and "-". Nothing else can reach a URL.
bool IsTokenForm(std::string_view text);

}  // namespace besedka
