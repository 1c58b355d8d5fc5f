// Starting the service: settings, token, base, identity, then the adapter.
#include "bot/bot_program.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "base/base_files.h"
#include "base/file_system.h"
#include "base/journaled_base.h"
#include "base/line_store.h"
#include "bot/bot_settings.h"
#include "bot/bot_token.h"
#include "bot/starter_base.h"
#include "engine/random_source.h"
#include "log/date_time_source.h"
#include "net/http_client.h"
#include "service/chat_service.h"
#include "telegram/telegram_bot.h"
#include "text/cp1251.h"

namespace besedka {
namespace {

constexpr char kUsage[] =
    "usage: besedka-bot --config FILE\n"
    "       besedka-bot --check --config FILE\n";

std::atomic<bool> stop_requested{false};

extern "C" void RequestStop(int) { stop_requested = true; }

// One write a line: the polling thread logs too.
void Say(std::string_view line) {
  std::cerr << ("besedka-bot: " + std::string(line) + "\n") << std::flush;
}

// The folder the window uses: ${XDG_DATA_HOME:-$HOME/.local/share}/besedka.
std::filesystem::path WindowDataFolder() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home != nullptr && std::filesystem::path(data_home).is_absolute()) {
    return std::filesystem::path(data_home) / "besedka";
  }
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr ? home : ".") / ".local" / "share" / "besedka";
}

struct Prepared {
  BotSettings settings;
  std::string token;
  // Kept with the journal of learning turns.
  std::unique_ptr<JournaledBase> base;
  int learned = 0;
};

// Settings, token and base; false (after saying why) when one is wrong.
bool Prepare(const std::filesystem::path& config, Prepared& prepared) {
  try {
    prepared.settings = ReadBotSettings(config, WindowDataFolder());
    std::vector<std::string> warnings;
    prepared.token = ReadBotToken(prepared.settings.telegram, warnings);
    for (const std::string& warning : warnings) Say("warning: " + warning);
  } catch (const SettingsError& error) {
    Say(error.what());
    return false;
  }
  const std::filesystem::path& folder = prepared.settings.base_folder;
  std::string problem;
  if (!GiveStarterBase(folder, problem)) {
    Say(problem);
    return false;
  }
  prepared.base = std::make_unique<JournaledBase>(MakeDiskFileSystem(folder), false);
  try {
    prepared.learned = static_cast<int>(CountFileLines(prepared.base->files(), kWordsFile) - 1);
  } catch (const StoreError& error) {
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

int Check(const Prepared& prepared) {
  std::cout << "Settings: ok\n"
            << "Base: " << prepared.settings.base_folder.string() << ", " << prepared.learned
            << " learned phrases\n";
  const std::unique_ptr<HttpClient> http = MakeClient(prepared, false);
  const std::string prefix = MethodPrefix(prepared.settings.telegram.api_url, prepared.token);
  const IdentityCheck check = CheckIdentity(*http, prefix);
  if (!check.ok()) {
    std::cout << "Telegram: " << WithoutSecret(check.problem, prepared.token) << "\n";
    return 1;
  }
  std::cout << "Telegram: @" << check.identity.username << " (" << check.identity.id << ")\n";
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

int Serve(Prepared& prepared) {
  const std::unique_ptr<RandomSource> random = MakeClockRandomSource();
  const std::unique_ptr<DateTimeSource> clock = MakeSystemDateTimeSource();
  const std::string token = prepared.token;
  const ServiceLog log = [token](std::string_view line) {
    Say(WithoutSecret(std::string(line), token));
  };
  prepared.base->FoldInBackground();
  ChatService service(prepared.base->files(), *random, *clock, prepared.settings.service, log);
  try {
    service.Restore();
  } catch (const ServiceStateError& error) {
    Say(error.what());
    return 1;
  }
  std::unique_ptr<HttpClient> polling = MakeClient(prepared, true);
  std::unique_ptr<HttpClient> sending = MakeClient(prepared, false);
  const std::string prefix = MethodPrefix(prepared.settings.telegram.api_url, prepared.token);
  IdentityCheck check = CheckIdentity(*sending, prefix);
  // Telegram may be out of reach at the start: wait for it as for any fault.
  for (auto wait = std::chrono::seconds(1); !check.ok() && !check.token_refused;
       wait = std::min(wait * 2, std::chrono::seconds(60))) {
    Say("Telegram: " + WithoutSecret(check.problem, token) + "; trying again");
    for (auto waited = std::chrono::milliseconds(0); waited < wait && !stop_requested;
         waited += std::chrono::milliseconds(100)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (stop_requested) return 0;
    check = CheckIdentity(*sending, prefix);
  }
  if (check.token_refused) {
    Say(check.problem);
    return 1;
  }
  Say("serving as @" + check.identity.username + ", base in " +
      prepared.settings.base_folder.string() + " (" + std::to_string(prepared.learned) +
      " learned phrases)");
  TelegramBot bot(service, *polling, *sending, prefix, check.identity, log);
  const int status = bot.Run(stop_requested);
  Say(status == 0 ? "stopped; every turn taken is saved" : "stopped");
  return status;
}

}  // namespace

int RunBotProgram(const std::vector<std::string>& args) {
  bool check = false;
  std::filesystem::path config;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--check") {
      check = true;
    } else if (args[i] == "--config" && i + 1 < args.size()) {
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
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);

  Prepared prepared;
  if (!Prepare(config, prepared)) return 1;
  try {
    return check ? Check(prepared) : Serve(prepared);
  } catch (const std::exception& error) {
    Say(WithoutSecret(error.what(), prepared.token));
    return 1;
  }
}

}  // namespace besedka
