// The polling thread, the sending loop, and what each fault of the network
// or of the API makes them do.
#include "telegram/telegram_bot.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>
#include <thread>
#include <vector>

namespace besedka {
namespace {

constexpr std::chrono::milliseconds kSendTimeout{15000};
constexpr int kUnauthorized = 401;
constexpr int kForbidden = 403;
constexpr int kConflict = 409;
constexpr int kTooManyRequests = 429;
constexpr int kBadRequest = 400;

std::string TokenRefused() {
  return "Telegram refused the token (401 Unauthorized): it was revoked or mistyped; "
         "take the bot's token anew from @BotFather";
}

// What kind of fault an answer is, to log a line when it changes, not at
// every retry.
std::string FaultKind(const ApiAnswer& answer) {
  switch (answer.kind) {
    case ApiAnswer::Kind::kOk:
      return "";
    case ApiAnswer::Kind::kUnreached:
      return "unreached";
    case ApiAnswer::Kind::kBadAnswer:
      return "bad answer";
    case ApiAnswer::Kind::kError:
      break;
  }
  return std::to_string(answer.error_code);
}

}  // namespace

std::string MethodPrefix(std::string_view api_url, std::string_view token) {
  return std::string(api_url) + "/bot" + std::string(token) + "/";
}

std::string ConflictExplained(std::string_view description) {
  if (description.find("webhook") != std::string_view::npos) {
    return "a webhook is set for this bot, so it cannot poll (409 Conflict); remove the webhook "
           "(deleteWebhook) or stop whatever set it";
  }
  return "another copy of this bot polls with the same token (409 Conflict); stop the other copy";
}

std::string WebhookProblem(HttpClient& http, const std::string& method_prefix) {
  bool webhook_set = false;
  const ApiAnswer answer = ReadWebhookInfo(
      http.PostJson(method_prefix + "getWebhookInfo", "{}", kSendTimeout), webhook_set);
  if (!answer.ok()) return "getWebhookInfo failed: " + Describe(answer);
  return webhook_set ? ConflictExplained("webhook") : std::string();
}

IdentityCheck CheckIdentity(HttpClient& http, const std::string& method_prefix) {
  IdentityCheck check;
  const ApiAnswer answer =
      ReadGetMe(http.PostJson(method_prefix + "getMe", "{}", kSendTimeout), check.identity);
  if (answer.ok()) return check;
  if (answer.kind == ApiAnswer::Kind::kError && answer.error_code == kUnauthorized) {
    check.token_refused = true;
    check.problem = TokenRefused();
  } else {
    check.problem = "getMe failed: " + Describe(answer);
  }
  return check;
}

// Fetches the updates on a thread of its own, one batch at a time: the next
// fetch starts from where the service has durably taken the last batch, so
// that Telegram never forgets an update the service has not saved.
class TelegramBot::Poller {
 public:
  Poller(TelegramBot& bot, const std::atomic<bool>& stop) : bot_(bot), stop_(stop) {
    offset_ = bot.service_.NextUpdateId();
    thread_ = std::thread([this] { Loop(); });
  }
  ~Poller() {
    {
      const std::lock_guard lock(mutex_);
      ended_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  // The batch fetched, if one comes within wait; the fetch after it starts
  // once Taken says where.
  bool Next(std::vector<IncomingMessage>& batch, std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, wait, [this] { return ready_; });
    if (!ready_) return false;
    batch = std::move(batch_);
    return true;
  }
  // The bot's identity, once getMe told it and only the first time it is
  // asked for after that.
  std::optional<BotIdentity> TakeIdentity() {
    const std::lock_guard lock(mutex_);
    return std::exchange(identity_told_, std::nullopt);
  }
  void Taken(std::int64_t next_update_id) {
    {
      const std::lock_guard lock(mutex_);
      offset_ = next_update_id;
      ready_ = false;
    }
    changed_.notify_all();
  }

 private:
  bool Stopping() {
    return stop_.load() || bot_.token_refused_.load() || ended_;
  }

  // Waits for the pause, or less when the bot stops.
  void Pause(std::chrono::milliseconds pause) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, pause, [this] { return Stopping(); });
  }

  // getMe until Telegram answers: it may be out of reach at the start,
  // which is waited out as any fault, while the other networks are served.
  bool AskIdentity() {
    std::chrono::milliseconds wait = bot_.timings_.first_wait;
    std::string problem;
    while (!Stopping()) {
      const IdentityCheck check = CheckIdentity(bot_.polling_, bot_.method_prefix_);
      if (check.ok()) {
        identity_ = check.identity;
        const std::lock_guard lock(mutex_);
        identity_told_ = check.identity;
        return true;
      }
      if (check.token_refused) {
        bot_.log_(check.problem);
        bot_.token_refused_ = true;
        return false;
      }
      if (check.problem != problem) bot_.log_("Telegram: " + check.problem + "; trying again");
      problem = check.problem;
      Pause(wait);
      wait = std::min(wait * 2, bot_.timings_.longest_wait);
    }
    return false;
  }

  void Loop() {
    if (!AskIdentity()) return;
    std::chrono::milliseconds wait = bot_.timings_.first_wait;
    std::string fault;  // the kind of the last fault, empty while it works
    while (true) {
      std::int64_t offset = 0;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !ready_ || Stopping(); });
        if (Stopping()) return;
        offset = offset_;
      }
      std::vector<IncomingMessage> messages;
      const auto timeout = std::chrono::seconds(bot_.timings_.poll_seconds + 10);
      const ApiAnswer answer = ReadUpdates(
          bot_.polling_.PostJson(bot_.method_prefix_ + "getUpdates",
                                 GetUpdatesBody(offset, bot_.timings_.poll_seconds), timeout),
          identity_.id, messages);
      if (stop_.load()) return;
      if (answer.ok()) {
        if (!fault.empty()) bot_.log_("Telegram: getUpdates works again");
        fault.clear();
        wait = bot_.timings_.first_wait;
        const std::lock_guard lock(mutex_);
        batch_ = std::move(messages);
        ready_ = true;
        changed_.notify_all();
        continue;
      }
      if (answer.kind == ApiAnswer::Kind::kError && answer.error_code == kUnauthorized) {
        bot_.log_(TokenRefused());
        bot_.token_refused_ = true;
        return;
      }
      std::chrono::milliseconds pause = wait;
      if (answer.kind == ApiAnswer::Kind::kError && answer.error_code == kTooManyRequests &&
          answer.retry_after > 0) {
        pause = std::chrono::seconds(answer.retry_after);
      } else {
        wait = std::min(wait * 2, bot_.timings_.longest_wait);
      }
      const std::string kind = FaultKind(answer);
      if (kind != fault) {
        const std::string what = answer.kind == ApiAnswer::Kind::kError &&
                                         answer.error_code == kConflict
                                     ? ConflictExplained(answer.description)
                                     : Describe(answer);
        bot_.log_("Telegram: getUpdates failed: " + what + "; trying again with growing waits");
        fault = kind;
      }
      Pause(pause);
    }
  }

  TelegramBot& bot_;
  const std::atomic<bool>& stop_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::int64_t offset_ = 0;
  std::vector<IncomingMessage> batch_;
  BotIdentity identity_;  // the polling thread's own
  std::optional<BotIdentity> identity_told_;
  bool ready_ = false;
  bool ended_ = false;
  std::thread thread_;
};

TelegramBot::TelegramBot(ChatService& service, HttpClient& polling, HttpClient& sending,
                         std::string method_prefix, ServiceLog log,
                         const std::atomic<bool>& stop, WallClock clock, TelegramTimings timings)
    : service_(service),
      polling_(polling),
      sending_(sending),
      method_prefix_(std::move(method_prefix)),
      log_(std::move(log)),
      clock_(std::move(clock)),
      timings_(timings) {
  poller_ = std::make_unique<Poller>(*this, stop);
}

TelegramBot::~TelegramBot() = default;

void TelegramBot::Receive(std::chrono::milliseconds wait) {
  std::vector<IncomingMessage> batch;
  const bool fetched = poller_->Next(batch, wait);
  // The poller is told who the bot is before its first fetch: the batch
  // is taken with the bot's name known.
  if (const std::optional<BotIdentity> identity = poller_->TakeIdentity()) {
    service_.SetUsername(identity->username);
    log_("serving as @" + identity->username + " in Telegram");
  }
  if (fetched) {
    service_.TakeUpdates(batch, clock_());
    poller_->Taken(service_.NextUpdateId());
  }
}

void TelegramBot::SendDue(ServiceTime now) {
  if (now < sending_paused_until_) return;
  const std::vector<OutgoingReply> due = service_.DueReplies(now);
  bool sending = true;
  for (const OutgoingReply& reply : due) {
    if (sending) {
      sending = Send(reply, now);
    } else {
      service_.ReplyFailed(reply.id);
    }
  }
  if (!due.empty()) service_.Save();
}

bool TelegramBot::Send(const OutgoingReply& reply, ServiceTime now) {
  const ApiAnswer answer =
      ReadSent(sending_.PostJson(method_prefix_ + "sendMessage", SendMessageBody(reply), kSendTimeout));
  const int code = answer.kind == ApiAnswer::Kind::kError ? answer.error_code : 0;
  if (answer.ok() || code == kForbidden || (code == kBadRequest && answer.migrate_to_chat_id == 0)) {
    if (!send_problem_.empty()) log_("Telegram: sendMessage works again");
    send_problem_.clear();
    send_wait_ = std::chrono::milliseconds(0);
  }
  if (answer.ok()) {
    service_.ReplySent(reply.id);
    return true;
  }
  const std::string chat = std::to_string(reply.chat_id);
  if (code == kForbidden) {
    log_("Telegram: chat " + chat + " refuses the bot (" + Describe(answer) +
         "): its replies are dropped and its conversations closed");
    service_.ChatGone(reply.chat_id);
    return true;
  }
  if (code == kBadRequest && answer.migrate_to_chat_id != 0) {
    service_.ReplyFailed(reply.id);
    service_.ChatMigrated(reply.chat_id, answer.migrate_to_chat_id);
    return true;
  }
  if (code == kBadRequest) {
    // Sending it again would be refused again, and hold up the chat.
    log_("Telegram: a reply to chat " + chat + " was refused (" + Describe(answer) + "): dropped");
    service_.ReplySent(reply.id);
    return true;
  }
  service_.ReplyFailed(reply.id);
  if (code == kUnauthorized) {
    log_(TokenRefused());
    token_refused_ = true;
    return false;
  }
  std::chrono::milliseconds pause;
  if (code == kTooManyRequests && answer.retry_after > 0) {
    pause = std::chrono::seconds(answer.retry_after);
  } else {
    send_wait_ = send_wait_.count() == 0 ? timings_.first_wait
                                         : std::min(send_wait_ * 2, timings_.longest_wait);
    pause = send_wait_;
  }
  sending_paused_until_ = now + pause;
  const std::string kind = FaultKind(answer);
  if (kind != send_problem_) {
    log_("Telegram: sendMessage failed: " + Describe(answer) + "; trying again with growing waits");
    send_problem_ = kind;
  }
  return false;
}

}  // namespace besedka
