// Starting the service: settings, secrets, base, identity, then the
// adapters and the loop that drives them.
#include "bot/bot_program.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "base/base_files.h"
#include "base/file_system.h"
#include "base/journaled_base.h"
#include "base/line_store.h"
#include "bot/bot_settings.h"
#include "bot/bot_token.h"
#include "bot/starter_base.h"
#include "engine/random_source.h"
#include "irc_adapter/irc_bot.h"
#include "log/date_time_source.h"
#include "net/http_client.h"
#include "service/chat_service.h"
#include "service/service_loop.h"
#include "telegram/telegram_bot.h"
#include "text/cp1251.h"

namespace besedka {
namespace {

// Printed to standard output with status 0 for --help, and to standard error with status 2 when
// the arguments cannot be used.
constexpr char kUsage[] =
    "usage: besedka-bot --config FILE\n"
    "       besedka-bot --check --config FILE\n";

// Set by the signal handler and not cleared again here. The service loop and the Telegram bot are
// given it directly, and a cancellable HTTP client gets its address, so it has to outlive them
// all; static storage ensures that.
std::atomic<bool> stop_requested{false};

// Only stores the flag: a signal handler may interrupt any code, so allocating, locking or
// printing here could deadlock or corrupt state.
extern "C" void RequestStop(int) { stop_requested = true; }

// One write a line: the polling thread logs too.
void Say(std::string_view line) {
  std::cerr << ("besedka-bot: " + std::string(line) + "\n") << std::flush;
}

// The folder the window uses: ${XDG_DATA_HOME:-$HOME/.local/share}/besedka.
std::filesystem::path WindowDataFolder() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  // A relative or empty XDG_DATA_HOME is passed over as if unset: "data" falls through to
  // $HOME/.local/share/besedka.
  if (data_home != nullptr && std::filesystem::path(data_home).is_absolute()) {
    return std::filesystem::path(data_home) / "besedka";
  }
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr ? home : ".") / ".local" / "share" / "besedka";
}

// Filled step by step by Prepare, then used by Check or Serve. It must outlive the service, whose
// log scrubs each line through a reference to it.
struct Prepared {
  BotSettings settings;
  std::string token;  // empty without [telegram]
  // Kept with the journal of learning turns.
  std::unique_ptr<JournaledBase> base;
  int learned = 0;
  // Every secret, kept out of every line the program writes.
  std::vector<std::string> secrets;

  std::string Scrubbed(std::string text) const {
    // Applies the secrets one after another, each to the result of the last, so a line holding
    // both the token and an IRC password loses both.
    for (const std::string& secret : secrets) text = WithoutSecret(std::move(text), secret);
    return text;
  }
};

// Whether others than its owner may read the file.
bool ReadableByOthers(const std::filesystem::path& file) {
  std::error_code error;
  const auto permissions = std::filesystem::status(file, error).permissions();
  using std::filesystem::perms;
  // The error is tested first because a failed status call can give perms::unknown, which has both
  // read bits set and would look like a readable file. Mode 0640 gives true through the group bit,
  // 0600 gives false.
  return !error && (permissions & (perms::group_read | perms::others_read)) != perms::none;
}

// The secrets: the token, the IRC networks' SASL passwords from their files
// and their server passwords; warnings for files others may read.
void ReadSecrets(const std::filesystem::path& config, Prepared& prepared,
                 std::vector<std::string>& warnings) {
  // Needs prepared.settings already read. Besides collecting the secrets for scrubbing, it writes
  // each SASL password into its network's session, where the IRC bot later gets it.
  BotSettings& settings = prepared.settings;
  if (settings.has_telegram) {
    prepared.token = ReadBotToken(settings.telegram, warnings);
    prepared.secrets.push_back(prepared.token);
  }
  // Gathered over all networks, so several server passwords in one settings file lead to a single
  // warning.
  bool password_in_settings = false;
  for (IrcNetworkSettings& network : settings.irc) {
    if (network.sasl_password_file) {
      const std::string what = "the SASL password file " + network.sasl_password_file->string();
      network.session.sasl_password = ReadSecretFile(*network.sasl_password_file, what, warnings);
      // An empty file stops the start through Prepare's handler for SettingsError; the message
      // names the file, not its content.
      if (network.session.sasl_password.empty()) throw SettingsError(what + " is empty");
      prepared.secrets.push_back(network.session.sasl_password);
    }
    if (!network.session.password.empty()) {
      password_in_settings = true;
      prepared.secrets.push_back(network.session.password);
    }
  }
  if (password_in_settings && ReadableByOthers(config)) {
    warnings.push_back("the settings file " + config.string() +
                       " holds a server password and can be read by others; let only its "
                       "owner read it (chmod 600)");
  }
}

// Settings, secrets and base; false (after saying why) when one is wrong.
bool Prepare(const std::filesystem::path& config, Prepared& prepared) {
  // The settings come first, since they name the secret files and the base folder. Warnings are
  // only printed, while a SettingsError ends the preparation.
  try {
    prepared.settings = ReadBotSettings(config, WindowDataFolder());
    std::vector<std::string> warnings;
    ReadSecrets(config, prepared, warnings);
    for (const std::string& warning : warnings) Say("warning: " + warning);
  } catch (const SettingsError& error) {
    Say(error.what());
    return false;
  }
  const std::filesystem::path& folder = prepared.settings.base_folder;
  std::string problem;
  // Runs before the base is opened, as the line count below already reads from that folder.
  if (!GiveStarterBase(folder, problem)) {
    Say(problem);
    return false;
  }
  prepared.base = std::make_unique<JournaledBase>(MakeDiskFileSystem(folder), false);
  try {
    // The count is one less than the lines of the file: 101 lines give 100 learned phrases. This
    // read also serves as the test that the base can be opened.
    prepared.learned = static_cast<int>(CountFileLines(prepared.base->files(), kWordsFile) - 1);
  } catch (const StoreError& error) {
    // The store's error text is in Windows-1251, so it is converted before joining the UTF-8 log
    // line.
    Say("the base in " + folder.string() + " cannot be opened: " + Cp1251ToUtf8(error.what()));
    return false;
  }
  return true;
}

// A stop cancels a client's request in progress only when cancellable: the
// long poll, never a reply on its way.
std::unique_ptr<HttpClient> MakeClient(const Prepared& prepared, bool cancellable) {
  HttpClientOptions options;
  options.extra_ca_file = prepared.settings.telegram.ca_file;
  options.secret = prepared.token;
  if (cancellable) options.cancel = &stop_requested;
  return MakeCurlHttpClient(options);
}

// The IRC networks as the settings give them; they are not connected to.
void DescribeIrcNetworks(const Prepared& prepared) {
  for (const IrcNetworkSettings& network : prepared.settings.irc) {
    const irc::ConnectionSettings& connection = network.connection;
    // Certificate checking matters only with TLS: tls off prints "plain text" whatever tls_verify
    // says. A SASL user is shown, but of the passwords nothing is printed.
    std::cout << "IRC " << network.label << ": " << network.session.nick << " on "
              << connection.server << ":" << connection.port
              << (connection.tls ? (connection.tls_verify ? ", TLS" : ", TLS NOT VERIFIED")
                                 : ", plain text")
              << (network.session.sasl_user.empty() ? "" : ", SASL as " + network.session.sasl_user)
              << ", " << network.session.channels.size() << " channels\n";
  }
}

// Returns the exit status: 0 when all that was tested is in order, 1 when Telegram refuses the
// identity or a webhook problem is found. Without Telegram it ends after the settings, the base
// and the IRC list.
int Check(const Prepared& prepared) {
  std::cout << "Settings: ok\n"
            << "Base: " << prepared.settings.base_folder.string() << ", " << prepared.learned
            << " learned phrases\n";
  DescribeIrcNetworks(prepared);
  if (!prepared.settings.has_telegram) return 0;
  const std::unique_ptr<HttpClient> http = MakeClient(prepared, false);
  const std::string prefix = MethodPrefix(prepared.settings.telegram.api_url, prepared.token);
  const IdentityCheck check = CheckIdentity(*http, prefix);
  if (!check.ok()) {
    // The token is part of the method prefix, so a problem that quotes the request could carry it;
    // it is taken out before printing.
    std::cout << "Telegram: " << WithoutSecret(check.problem, prepared.token) << "\n";
    return 1;
  }
  std::cout << "Telegram: @" << check.identity.username << " (" << check.identity.id << ")\n";
  // Only a hint: privacy mode does not change the exit status.
  if (!check.identity.reads_all_group_messages) {
    std::cout << "Groups: privacy mode is on, so only replies to its messages and commands "
                 "addressed to it reach it there; for mentions (@"
              << check.identity.username
              << ") too, turn it off with @BotFather (/setprivacy) or make the bot an admin\n";
  }
  const std::string webhook = WebhookProblem(*http, prefix);
  if (!webhook.empty()) {
    std::cout << "Telegram: " << WithoutSecret(webhook, prepared.token) << "\n";
    return 1;
  }
  return 0;
}

// Telegram's side: its clients and its adapter.
struct TelegramSide {
  // Members are destroyed in reverse order, so the bot goes before the two clients it was given by
  // reference. Keep it last.
  std::unique_ptr<HttpClient> polling;
  std::unique_ptr<HttpClient> sending;
  std::unique_ptr<TelegramBot> bot;
};

void StartTelegram(Prepared& prepared, ChatService& service, const ServiceLog& log,
                   TelegramSide& side) {
  // Two clients, because a stop may cut short the long poll but must let a reply being sent
  // finish.
  side.polling = MakeClient(prepared, true);
  side.sending = MakeClient(prepared, false);
  side.bot = std::make_unique<TelegramBot>(
      service, *side.polling, *side.sending,
      MethodPrefix(prepared.settings.telegram.api_url, prepared.token), log, stop_requested);
}

int Serve(Prepared& prepared) {
  const std::unique_ptr<RandomSource> random = MakeClockRandomSource();
  const std::unique_ptr<DateTimeSource> clock = MakeSystemDateTimeSource();
  const ServiceLog log = [&prepared](std::string_view line) {
    Say(prepared.Scrubbed(std::string(line)));
  };
  // Started before the service is built on the same base's files.
  prepared.base->FoldInBackground();
  ChatService service(prepared.base->files(), *random, *clock, prepared.settings.service, log);
  try {
    // Comes before any adapter is made, so unreadable state ends the program with status 1 before
    // a message can be taken.
    service.Restore();
  } catch (const ServiceStateError& error) {
    Say(error.what());
    return 1;
  }
  // Plain pointers, owned by telegram and irc_bots below. Growth of irc_bots moves only the
  // unique_ptrs, not the bots, so pointers stored earlier remain valid.
  std::vector<ChatNetwork*> networks;
  TelegramSide telegram;
  if (prepared.settings.has_telegram) {
    StartTelegram(prepared, service, log, telegram);
    networks.push_back(telegram.bot.get());
  }
  std::vector<std::unique_ptr<irc::IrcBot>> irc_bots;
  for (const IrcNetworkSettings& network : prepared.settings.irc) {
    irc_bots.push_back(std::make_unique<irc::IrcBot>(service, network.label, network.connection,
                                                     network.session, log));
    networks.push_back(irc_bots.back().get());
    Say("serving as " + network.session.nick + " on IRC " + network.label + " (" +
        network.connection.server + ":" + std::to_string(network.connection.port) + ")");
  }
  Say("serving, base in " + prepared.settings.base_folder.string() + " (" +
      std::to_string(prepared.learned) + " learned phrases)");
  const int status = RunServiceLoop(service, networks, stop_requested, SystemWallClock);
  // Only status 0 from the loop allows the claim that every turn is saved.
  Say(status == 0 ? "stopped; every turn taken is saved" : "stopped");
  return status;
}

}  // namespace

// Expects the arguments without the program's name, which would itself be refused as unknown.
// Returns 0 for success, 1 for a failed start, check or run, and 2 for wrong usage.
int RunBotProgram(const std::vector<std::string>& args) {
  bool check = false;
  std::filesystem::path config;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--check") {
      check = true;
    } else if (args[i] == "--config" && i + 1 < args.size()) {
      // Steps over the value, so the loop goes on after it. A --config in last place has no value
      // and ends in the usage message; when given twice, the later one counts.
      config = args[++i];
    } else if (args[i] == "--help") {
      std::cout << kUsage;
      return 0;
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }
  if (config.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  // Empty braces leave sa_flags at zero, thus without SA_RESTART: a blocking system call cut off
  // by the signal returns EINTR instead of resuming. Installed before Prepare, so a signal during
  // the start is remembered in the flag for the loop.
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);

  // Declared outside the try block so that the handler below can still scrub the secrets from the
  // error text.
  Prepared prepared;
  if (!Prepare(config, prepared)) return 1;
  try {
    return check ? Check(prepared) : Serve(prepared);
  } catch (const std::exception& error) {
    Say(prepared.Scrubbed(error.what()));
    return 1;
  }
}

}  // namespace besedka
