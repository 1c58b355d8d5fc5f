// The service's rules: what is a turn, what a command, what silence does.
#include "service/chat_service.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <limits>
#include <memory>

#include "base/file_system.h"
#include "base/journaled_file_system.h"
#include "base/line_store.h"
#include "knowledge/knowledge_corrections.h"
#include "service/message_address.h"
#include "service/service_texts.h"
#include "text/letter_case.h"
#include "text/cp1251.h"
#include "text/text_encodings.h"
#include "window/input_line.h"

namespace besedka {
namespace {

// No remark comes before this many seconds of silence.
constexpr int kFirstRemarkSecond = 60;
// Turns a save that finds the knowledge changed meanwhile is tried again.
constexpr int kForgetAttempts = 3;
// The whole state is written anew once the changes since it pass an eighth
// of it, or this many bytes.
constexpr std::size_t kLeastChangesBeforeWhole = 64 * 1024;

// A message's text held to the input line's rules, as a line typed into
// the terminal is: line breaks become blanks, controls go, at most 255
// characters, letters Windows-1251 lacks become "?".
std::string HeldInputLine(std::string_view utf8) {
  const std::u32string typed = Utf8CodePoints(utf8);
  return CodePointsToCp1251(FitInputEdit<char32_t>(U"", typed, typed.size()).text);
}

// One of the bot's messages as the dialogue said it: an empty reply was
// sent as "…".
std::string AsSaid(std::string_view utf8) {
  if (utf8 == service_texts::kEmptyReply) return {};
  return Utf8ToCp1251(utf8);
}

// The repeat check reads the chat view's line before last: nothing older
// is ever read, so nothing older is kept.
void KeepLastChatLines(ChatView& chat) {
  constexpr int kKept = 2;
  if (chat.Count() <= kKept) return;
  ChatView kept;
  for (int i = chat.Count() - kKept; i < chat.Count(); ++i) {
    kept.Add(chat.Lines()[i].text, chat.Lines()[i].speaker);
  }
  chat = std::move(kept);
}

// IRC servers take nicks and channels with their ASCII letters in any case.
std::string AsciiLowered(std::string_view name) {
  std::string lowered(name);
  for (char& c : lowered) c = AsciiLower(c);
  return lowered;
}

ConversationKey KeyOf(const IncomingMessage& message) {
  if (!message.network.empty()) {
    return ConversationKey::OnIrc(message.network, AsciiLowered(message.channel),
                                  AsciiLowered(message.nick));
  }
  return {message.chat_id, message.chat_kind == ChatKind::kGroup ? message.sender_id : 0};
}

bool OnIrc(const IncomingMessage& message) { return !message.network.empty(); }

// How many steps a chain of migrations is followed: a group migrates once,
// so a longer chain is never met.
constexpr int kLongestMigration = 8;

}  // namespace

ChatService::ChatService(FileSystem& files, RandomSource& random, DateTimeSource& clock,
                         ServiceSettings settings, ServiceLog log)
    : files_(files),
      dialogue_(files, random, clock),
      settings_(std::move(settings)),
      log_(std::move(log)),
      pacing_(settings_.pacing) {
  // Turns taken together share one sync, with the state saved beside them
  // (Save): group commit.
  dialogue_.SetCommitEachTurn(false);
}

void ChatService::Restore() {
  // Reads one of the two files into state_; false when it is not there.
  const auto read = [this](std::string_view name, const auto& take) {
    std::string text;
    const ReadStatus status = files_.ReadFile(name, &text);
    if (status == ReadStatus::kCannotOpen) return false;
    if (status != ReadStatus::kOk) throw ServiceStateError("cannot read " + std::string(name));
    try {
      take(text);
    } catch (const ServiceStateError& error) {
      throw ServiceStateError(std::string(name) + ": " + error.what());
    }
    return true;
  };
  state_ = ServiceState();
  read(kServiceStateFile, [this](const std::string& text) {
    state_ = ReadServiceState(text);
    whole_size_ = text.size();
  });
  read(kServiceChangesFile, [this](const std::string& text) {
    // The changes file is replaced whole by the next save: the whole state
    // takes them up first.
    if (ApplyServiceChanges(text, state_)) whole_due_ = true;
  });
  saved_before_ = state_.next_reply_id;
  in_flight_.clear();
  // The knowledge loaded now, as the window loads it when it is made, so
  // that the first turns do not wait for it; a failure shows at the turns.
  dialogue_.LoadKnowledge();
}

void ChatService::TakeUpdates(const std::vector<IncomingMessage>& messages, ServiceTime now) {
  // Every turn of the batch, then one save of what they learned and of the
  // state with their replies, durable together: a reply goes out only after
  // it, and a kill before it loses the whole batch, to be taken again.
  for (const IncomingMessage& message : messages) Take(message, now);
  Save();
}

void ChatService::Take(const IncomingMessage& message, ServiceTime now) {
  if (OnIrc(message)) {
    // The session hands over only lines addressed to the bot, with text.
    const ChatCommand command = ParseChatCommand(message.text, '!');
    if (command.is_command) {
      RunCommand(command, message);
    } else {
      Turn(message, now);
    }
    return;
  }
  if (message.update_id < state_.next_update_id) return;
  state_.next_update_id = message.update_id + 1;
  changed_ = true;
  if (message.passed_over) return;
  if (message.migrate_to_chat_id != 0) {
    ChatMigrated(message.chat_id, message.migrate_to_chat_id);
    return;
  }
  if (!Allowed(message.chat_id) || message.edited || !Addressed(message)) return;
  if (!message.has_text) {
    // Never learned; in a group not even answered, so as not to be noisy.
    if (message.chat_kind == ChatKind::kPrivate) EnqueueAnswer(message, service_texts::kTextOnly);
    return;
  }
  const ChatCommand command = ParseChatCommand(message.text);
  if (command.is_command) {
    RunCommand(command, message);
    return;
  }
  Turn(message, now);
}

bool ChatService::Addressed(const IncomingMessage& message) const {
  const ChatCommand command = ParseChatCommand(message.text);
  // A command for another bot is nobody's business here.
  if (command.is_command && !command.target.empty()) {
    return SameUsername(command.target, username_);
  }
  if (message.chat_kind == ChatKind::kPrivate) return true;
  if (message.replies_to_bot) return true;
  return !command.is_command && message.has_text && MentionsUsername(message.text, username_);
}

void ChatService::RunCommand(const ChatCommand& command, const IncomingMessage& message) {
  const bool irc = OnIrc(message);
  if (command.name == "start") {
    EnqueueAnswer(message, service_texts::kGreeting);
  } else if (command.name == "help") {
    EnqueueAnswer(message, irc ? service_texts::kIrcHelp : service_texts::kHelp);
  } else if (command.name == "forget") {
    if (irc) {
      EnqueueAnswer(message, ForgetOnIrc(command, message));
    } else if (!message.replies_to_bot) {
      EnqueueAnswer(message, service_texts::kForgetNeedsReply);
    } else {
      EnqueueAnswer(message, Forget(message, AsSaid(message.replied_text)));
    }
  } else {
    EnqueueAnswer(message, irc ? service_texts::kIrcUnknownCommand : service_texts::kUnknownCommand);
  }
}

// IRC has no replies to a message: "!forget" names the last reply in the
// sender's conversation, "!forget TEXT" the reply of that text.
std::string_view ChatService::ForgetOnIrc(const ChatCommand& command,
                                          const IncomingMessage& message) {
  if (!IsAdmin(message)) return service_texts::kForgetNotAllowed;
  if (!command.argument.empty()) return Forget(message, AsSaid(command.argument));
  const auto found = state_.conversations.find(KeyOf(message));
  if (found == state_.conversations.end() || found->second.dialogue.state.reply.empty()) {
    return service_texts::kForgetNothingYet;
  }
  return Forget(message, found->second.dialogue.state.reply);
}

std::string_view ChatService::Forget(const IncomingMessage& message, const std::string& reply) {
  if (!IsAdmin(message)) return service_texts::kForgetNotAllowed;
  KnowledgeCorrections corrections(std::make_unique<FileSystemWrapper>(files_));
  for (int attempt = 0; attempt < kForgetAttempts; ++attempt) {
    try {
      corrections.Load();
    } catch (const StoreError& error) {
      ReportError(Failing::kForget, "cannot forget a reply: " + Cp1251ToUtf8(error.what()));
      return service_texts::kForgetFailed;
    }
    const KnowledgeMatches matches =
        corrections.Find(reply, std::numeric_limits<std::size_t>::max());
    for (const FoundKey& key : matches.keys) {
      // From the last, so that removing one leaves the others' numbers.
      for (std::size_t i = key.replies.size(); i-- > 0;) {
        if (key.replies[i].correctable && key.replies[i].text == reply) {
          corrections.RemoveReply(key.line, i);
        }
      }
    }
    if (corrections.Pending().empty()) return service_texts::kNotInKnowledge;
    const std::size_t removed = corrections.Pending().size();
    const CorrectionSaveResult saved = corrections.Save();
    if (saved.status == CorrectionSaveResult::Status::kSaved) {
      const std::string admin =
          OnIrc(message) ? "account " + message.account + " on " + message.network
                         : std::to_string(message.sender_id);
      log_("forgot a reply at the word of admin " + admin + " (" + std::to_string(removed) +
           " in the knowledge file)");
      return service_texts::kForgotten;
    }
    if (saved.status == CorrectionSaveResult::Status::kFailed) {
      ReportError(Failing::kForget, "cannot forget a reply: " + Cp1251ToUtf8(saved.error));
      return service_texts::kForgetFailed;
    }
  }
  return service_texts::kForgetFailed;
}

void ChatService::Turn(const IncomingMessage& message, ServiceTime now) {
  // On IRC the session has taken the address out already.
  const bool telegram_group = !OnIrc(message) && message.chat_kind == ChatKind::kGroup;
  const std::string line =
      HeldInputLine(telegram_group ? WithoutMentions(message.text, username_) : message.text);
  if (line.empty()) return;
  const ConversationKey key = KeyOf(message);
  Conversation& conversation = state_.conversations[key];
  Changed(key);
  conversation.kind = message.chat_kind;
  DialogueState& dialogue = conversation.dialogue.state;
  const std::string prev_reply = dialogue.prev_reply;
  // Replying to one of the bot's messages answers that message, whoever it
  // was written to.
  if (telegram_group && message.replies_to_bot) {
    dialogue.prev_reply = AsSaid(message.replied_text);
  }
  const SayOutcome outcome = dialogue_.Say(conversation.dialogue, line);
  if (!outcome.completed) {
    dialogue.prev_reply = prev_reply;
    ReportError(Failing::kTurn, "a turn failed: " + Cp1251ToUtf8(outcome.error));
    return;
  }
  Recovered(Failing::kTurn);
  KeepLastChatLines(conversation.dialogue.chat);
  conversation.last_heard = now;
  conversation.last_reply = now;
  conversation.remarked = false;
  EnqueueAnswer(message, Cp1251ToUtf8(dialogue.reply));
  if (outcome.farewell) Close(key, now);
}

bool ChatService::Close(const ConversationKey& key, ServiceTime now) {
  const auto found = state_.conversations.find(key);
  if (found == state_.conversations.end()) return true;
  const CommandOutcome outcome = dialogue_.Exit(found->second.dialogue);
  changed_ = true;
  if (!outcome.ok()) {
    // The conversation goes on and is tried again after another silence.
    ReportError(Failing::kLogBlock, "cannot write a conversation's log block: " + Cp1251ToUtf8(outcome.error));
    found->second.last_heard = now;
    Changed(key);
    return false;
  }
  Recovered(Failing::kLogBlock);
  state_.conversations.erase(found);
  Closed(key);
  return true;
}

void ChatService::Tick(ServiceTime now) {
  std::vector<ConversationKey> silent;
  for (auto& [key, conversation] : state_.conversations) {
    const ServiceTime quiet_since = std::max(conversation.last_heard, conversation.last_reply);
    if (now - quiet_since >= settings_.long_silence) {
      silent.push_back(key);
      continue;
    }
    if (!RemarksOn(key.network) || conversation.kind != ChatKind::kPrivate || conversation.remarked ||
        conversation.last_reply.count() == 0) {
      continue;
    }
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(now - conversation.last_reply).count();
    if (seconds < kFirstRemarkSecond) continue;
    // This tick is the seconds-th since the last reply, as the window's
    // idle timer counts them.
    conversation.dialogue.state.idle_ticks = static_cast<std::int32_t>(
        std::min<long long>(seconds, std::numeric_limits<std::int32_t>::max()) - 1);
    const IdleOutcome outcome = dialogue_.IdleTick(conversation.dialogue);
    if (!outcome.error.empty()) {
      ReportError(Failing::kRemark, "cannot make a remark: " + Cp1251ToUtf8(outcome.error));
      continue;
    }
    Recovered(Failing::kRemark);
    if (!outcome.remarked) continue;
    conversation.remarked = true;
    Changed(key);
    KeepLastChatLines(conversation.dialogue.chat);
    OutgoingReply remark;
    remark.chat_id = key.chat_id;
    remark.chat_kind = conversation.kind;
    remark.network = key.network;
    remark.nick = key.nick;  // a private query's: servers take it in any case
    remark.text = Cp1251ToUtf8(conversation.dialogue.state.reply);
    Enqueue(std::move(remark));
  }
  for (const ConversationKey& key : silent) Close(key, now);
  Save();
}

std::vector<OutgoingReply> ChatService::DueReplies(ServiceTime now, std::string_view network) {
  std::vector<OutgoingReply> due;
  if (!network.empty()) {
    for (const OutgoingReply& reply : state_.replies) {
      if (reply.id >= saved_before_) break;
      if (reply.network != network) continue;
      if (in_flight_.contains(reply.id)) break;
      in_flight_.insert(reply.id);
      due.push_back(reply);
      break;
    }
    return due;
  }
  pacing_.Prune(now);
  std::set<std::int64_t> waiting_chats;  // a reply of theirs waits or is on its way
  for (const OutgoingReply& reply : state_.replies) {
    if (reply.id >= saved_before_) break;
    if (!reply.network.empty()) continue;
    if (!waiting_chats.insert(reply.chat_id).second) continue;
    if (in_flight_.contains(reply.id)) continue;
    if (!pacing_.MaySend(reply.chat_id, reply.chat_kind, now)) continue;
    pacing_.Sent(reply.chat_id, now);
    in_flight_.insert(reply.id);
    due.push_back(reply);
  }
  return due;
}

void ChatService::ReplySent(std::uint64_t id) {
  in_flight_.erase(id);
  const auto found = std::find_if(state_.replies.begin(), state_.replies.end(),
                                  [id](const OutgoingReply& reply) { return reply.id == id; });
  if (found == state_.replies.end()) return;
  state_.replies.erase(found);
  changed_ = true;
}

void ChatService::ReplyFailed(std::uint64_t id) { in_flight_.erase(id); }

void ChatService::ChatGone(std::int64_t chat_id) {
  std::erase_if(state_.replies, [&](const OutgoingReply& reply) {
    if (!reply.network.empty() || reply.chat_id != chat_id) return false;
    in_flight_.erase(reply.id);
    return true;
  });
  std::vector<ConversationKey> keys;
  for (const auto& [key, conversation] : state_.conversations) {
    if (key.network.empty() && key.chat_id == chat_id) keys.push_back(key);
  }
  for (const ConversationKey& key : keys) {
    const CommandOutcome outcome = dialogue_.Exit(state_.conversations[key].dialogue);
    if (!outcome.ok()) {
      ReportError(Failing::kLogBlock, "cannot write a conversation's log block: " + Cp1251ToUtf8(outcome.error));
    }
    state_.conversations.erase(key);
    Closed(key);
  }
  changed_ = true;
  Save();
}

void ChatService::ChatMigrated(std::int64_t from, std::int64_t to) {
  if (from == to) return;
  state_.migrated_chats[from] = to;
  for (OutgoingReply& reply : state_.replies) {
    if (reply.network.empty() && reply.chat_id == from) reply.chat_id = to;
  }
  for (auto it = state_.conversations.begin(); it != state_.conversations.end();) {
    if (!it->first.network.empty() || it->first.chat_id != from) {
      ++it;
      continue;
    }
    auto node = state_.conversations.extract(it++);
    Closed(node.key());
    node.key().chat_id = to;
    Changed(node.key());
    state_.conversations.insert(std::move(node));
  }
  changed_ = true;
  log_("chat " + std::to_string(from) + " became " + std::to_string(to));
}

bool ChatService::Save() {
  if (!changed_ && !whole_due_) return true;
  std::string text;
  if (!whole_due_) {
    text = WriteServiceChanges(state_, changed_keys_, closed_keys_);
    whole_due_ = text.size() > std::max(kLeastChangesBeforeWhole, whole_size_ / 8);
  }
  if (whole_due_) {
    ++state_.generation;
    text = WriteServiceState(state_);
  }
  const std::string_view name = whole_due_ ? kServiceStateFile : kServiceChangesFile;
  if (!SaveWithLearning(name, std::move(text))) {
    if (whole_due_) --state_.generation;
    ReportError(Failing::kSave, "cannot save " + std::string(name) +
                "; replies wait until it can be saved");
    return false;
  }
  Recovered(Failing::kSave);
  if (whole_due_) {
    whole_size_ = text.size();
    changed_keys_.clear();
    closed_keys_.clear();
    whole_due_ = false;
  }
  changed_ = false;
  saved_before_ = state_.next_reply_id;
  return true;
}

bool ChatService::SaveWithLearning(std::string_view name, std::string text) {
  JournaledFileSystem* journal = files_.Journal();
  if (journal == nullptr) {
    try {
      dialogue_.CommitLearning();
    } catch (const StoreError&) {
      return false;
    }
    return files_.ReplaceFile(name, text) == WriteStatus::kOk;
  }
  // One append: the turns' learning and the state that names their replies.
  journal->StageWholeFile(name, std::move(text));
  try {
    journal->Commit();
  } catch (const StoreError&) {
    return false;
  }
  return true;
}

void ChatService::Enqueue(OutgoingReply reply) {
  reply.id = state_.next_reply_id++;
  if (reply.text.empty()) reply.text = service_texts::kEmptyReply;
  state_.replies.push_back(std::move(reply));
  changed_ = true;
}

void ChatService::EnqueueAnswer(const IncomingMessage& message, std::string_view utf8) {
  OutgoingReply reply;
  reply.chat_id = message.chat_id;
  reply.chat_kind = message.chat_kind;
  // In a Telegram group a reply marks the message it answers; in an IRC
  // channel it starts with the person's nick.
  if (!OnIrc(message) && message.chat_kind == ChatKind::kGroup) {
    reply.reply_to_message_id = message.message_id;
  }
  reply.network = message.network;
  reply.channel = message.channel;
  reply.nick = message.nick;
  reply.text = utf8;
  Enqueue(std::move(reply));
}

void ChatService::Changed(const ConversationKey& key) {
  changed_keys_.insert(key);
  changed_ = true;
}

void ChatService::Closed(const ConversationKey& key) {
  changed_keys_.erase(key);
  closed_keys_.insert(key);
  changed_ = true;
}

bool ChatService::Allowed(std::int64_t chat_id) const {
  if (settings_.all_chats) return true;
  for (std::int64_t listed : settings_.chats) {
    // A listed group goes on as the supergroup it became.
    std::int64_t id = listed;
    for (int step = 0; step <= kLongestMigration; ++step) {
      if (id == chat_id) return true;
      const auto migrated = state_.migrated_chats.find(id);
      if (migrated == state_.migrated_chats.end()) break;
      id = migrated->second;
    }
  }
  return false;
}

bool ChatService::IsAdmin(const IncomingMessage& message) const {
  if (!OnIrc(message)) {
    return std::ranges::find(settings_.admins, message.sender_id) != settings_.admins.end();
  }
  if (message.account.empty()) return false;
  const auto rules = settings_.irc.find(message.network);
  if (rules == settings_.irc.end()) return false;
  return std::ranges::any_of(rules->second.admins, [&](const std::string& admin) {
    return SameIgnoringAsciiCase(admin, message.account);
  });
}

bool ChatService::RemarksOn(std::string_view network) const {
  if (network.empty()) return settings_.remarks;
  const auto rules = settings_.irc.find(network);
  return rules != settings_.irc.end() && rules->second.remarks;
}

void ChatService::ReportError(Failing what, const std::string& utf8) {
  std::string& last = last_errors_[static_cast<int>(what)];
  if (utf8 == last) return;
  last = utf8;
  log_(utf8);
}

}  // namespace besedka
