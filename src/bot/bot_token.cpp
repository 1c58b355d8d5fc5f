// Reading the token and keeping it out of messages.
#include "bot/bot_token.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace besedka {

// Fetches secrets and checks the bot token's form before anyone uses it. ReadBotToken prefers the
// configured file, read through ReadSecretFile, and turns to the environment variable only when no
// file is set; an unreadable file is an error and doesn't fall back. Either way the result is
// trimmed and must pass IsTokenForm. Errors and warnings name the source and never the value,
// which any new message must keep to.
bool IsTokenForm(std::string_view text) {
  const std::size_t colon = text.find(':');
  // An empty text ends here too, since find returns npos for it.
  if (colon == 0 || colon == std::string_view::npos || colon + 1 == text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool digit = c >= '0' && c <= '9';
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // In "12:aB" the colon is at 2: before it only digits pass, at 2 neither branch objects, and
    // after it a second colon is refused.
    if (i < colon ? !digit : (i > colon && !digit && !letter && c != '_' && c != '-')) return false;
  }
  return true;
}

std::string ReadSecretFile(const std::filesystem::path& file, const std::string& what,
                           std::vector<std::string>& warnings) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SettingsError(what + " cannot be read");
  std::string secret;
  std::getline(in, secret);
  std::error_code error;
  const auto permissions = std::filesystem::status(file, error).permissions();
  using std::filesystem::perms;
  // A mode of 0640 has group_read set and warns; if the status can't be read, the warning is
  // skipped and the secret is still used.
  if (!error && (permissions & (perms::group_read | perms::others_read)) != perms::none) {
    warnings.push_back(what + " can be read by others; let only its owner read it (chmod 600)");
  }
  while (!secret.empty() && (secret.back() == '\r' || secret.back() == ' ')) secret.pop_back();
  while (!secret.empty() && secret.front() == ' ') secret.erase(0, 1);
  return secret;
}

std::string ReadBotToken(const TelegramSettings& settings, std::vector<std::string>& warnings) {
  std::string token;
  std::string source;
  if (settings.token_file) {
    source = "the token file " + settings.token_file->string();
    token = ReadSecretFile(*settings.token_file, source, warnings);
  } else if (const char* variable = std::getenv(std::string(kTokenVariable).c_str())) {
    source = "the environment variable " + std::string(kTokenVariable);
    token = variable;
  } else {
    throw SettingsError("no token: set token_file in [telegram], or the environment variable " +
                        std::string(kTokenVariable));
  }
  // An environment value hasn't gone through getline, so line ends are trimmed here as well.
  while (!token.empty() && (token.back() == '\n' || token.back() == '\r' || token.back() == ' ')) {
    token.pop_back();
  }
  while (!token.empty() && token.front() == ' ') token.erase(0, 1);
  if (!IsTokenForm(token)) {
    throw SettingsError(source + " does not hold a bot token (digits, a colon, then letters)");
  }
  return token;
}

}  // namespace besedka
