// The service that talks with many people at once over one phrase base:
// conversations and their states, the rules of private chats and groups,
// the commands, silence and farewells, and the replies waiting to be sent,
// kept durably before any of them goes out. No network: a messenger's
// adapter hands it messages and sends what it gives back.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dialogue.h"
#include "service/chat_messages.h"
#include "service/message_address.h"
#include "service/reply_pacing.h"
#include "service/service_state.h"

namespace besedka {

class DateTimeSource;
class FileSystem;
class RandomSource;

// What the service is to do on one IRC network.
struct IrcRules {
  // The services accounts that may make it forget a reply: accounts, never
  // nicks, for anyone can take a nick. Letter case aside, as IRC servers
  // compare ASCII names.
  std::vector<std::string> admins;
  bool remarks = true;  // a remark after a silence, in private queries
};

struct ServiceSettings {
  std::vector<std::int64_t> admins;  // who may make it forget a reply in Telegram
  bool all_chats = true;             // else only the chats listed
  std::vector<std::int64_t> chats;
  bool remarks = true;  // a remark after a silence, in private chats
  PacingLimits pacing;  // Telegram's; an IRC network paces its own lines
  // The IRC networks by their labels.
  std::map<std::string, IrcRules, std::less<>> irc;
  // A conversation silent this long is closed with its log block.
  std::chrono::milliseconds long_silence = std::chrono::hours(12);
};

// Where the service reports what it does, one line (UTF-8) at a time.
using ServiceLog = std::function<void(std::string_view)>;

class ChatService {
 public:
  // files works in the folder that holds Base; the collaborators must
  // outlive the service.
  ChatService(FileSystem& files, RandomSource& random, DateTimeSource& clock,
              ServiceSettings settings, ServiceLog log);

  // Takes up the state the last run saved; none is a fresh start. Throws
  // ServiceStateError when the state file is not the service's.
  void Restore();

  // The bot's own name, without "@", as the messenger knows it: mentions
  // and commands in groups are addressed to it.
  void SetUsername(std::string username) { username_ = std::move(username); }

  // The first update not taken yet: where the next fetch starts.
  std::int64_t NextUpdateId() const { return state_.next_update_id; }

  // Takes the messages in the order of their update ids, one turn at a
  // time; an update taken before is passed over (IRC lines, which have no
  // ids, are taken in the order given). Each turn is saved, with the state,
  // before its replies can go out.
  void TakeUpdates(const std::vector<IncomingMessage>& messages, ServiceTime now);

  // The silence, once a second or so: a remark 60 to 90 seconds after the
  // last reply in a private chat, at most one per silence; a conversation
  // silent for long is closed with its log block.
  void Tick(ServiceTime now);

  // The replies to network (empty: Telegram) that may go out now, saved
  // and in order. Each is handed out once, until ReplySent or ReplyFailed
  // says what became of it. For Telegram: within its limits, at most one per
  // chat at a time. For an IRC network, whose connection paces its own
  // lines: one at a time, the next once the last is sent.
  std::vector<OutgoingReply> DueReplies(ServiceTime now, std::string_view network = {});
  void ReplySent(std::uint64_t id);
  // It could not go now; it waits, first in its chat, to be tried again.
  void ReplyFailed(std::uint64_t id);

  // The chat refuses the bot (blocked, kicked): its waiting replies are
  // dropped and its conversations closed with their log blocks.
  void ChatGone(std::int64_t chat_id);
  // The group became a supergroup: its conversations and replies go on
  // under the new id.
  void ChatMigrated(std::int64_t from, std::int64_t to);

  // Saves the state when it changed since the last save, as the changes
  // since the whole state was last written, or, once those have grown past
  // a share of it, as the whole state; false when the save failed (the
  // replies made since then wait).
  bool Save();
  // Makes the turns' learning durable with the state text saved as the file
  // named name: in one append to the journal where the base keeps one.
  bool SaveWithLearning(std::string_view name, std::string text);

  const ServiceState& State() const { return state_; }

 private:
  void Take(const IncomingMessage& message, ServiceTime now);
  void RunCommand(const ChatCommand& command, const IncomingMessage& message);
  // Forgets reply (Windows-1251), one of the bot's; says how it went.
  std::string_view Forget(const IncomingMessage& message, const std::string& reply);
  std::string_view ForgetOnIrc(const ChatCommand& command, const IncomingMessage& message);
  bool Addressed(const IncomingMessage& message) const;
  void Turn(const IncomingMessage& message, ServiceTime now);
  // Ends a conversation with its log block; false (and it stays) when the
  // block could not be written.
  bool Close(const ConversationKey& key, ServiceTime now);
  void Enqueue(OutgoingReply reply);
  void EnqueueAnswer(const IncomingMessage& message, std::string_view utf8);
  // A conversation changed, or was closed, since the whole state was written.
  void Changed(const ConversationKey& key);
  void Closed(const ConversationKey& key);
  bool Allowed(std::int64_t chat_id) const;
  bool IsAdmin(const IncomingMessage& message) const;
  bool RemarksOn(std::string_view network) const;
  // What can fail again and again: each is logged when its error changes,
  // not at every retry.
  enum class Failing { kTurn, kSave, kRemark, kLogBlock, kForget, kCount };
  void ReportError(Failing what, const std::string& utf8);
  void Recovered(Failing what) { last_errors_[static_cast<int>(what)].clear(); }

  FileSystem& files_;
  Dialogue dialogue_;
  ServiceSettings settings_;
  ServiceLog log_;
  std::string username_;
  ServiceState state_;
  ReplyPacing pacing_;
  std::set<std::uint64_t> in_flight_;
  // Replies with a smaller id are saved and may go out.
  std::uint64_t saved_before_ = 1;
  bool changed_ = false;
  std::set<ConversationKey> changed_keys_;
  std::set<ConversationKey> closed_keys_;
  std::size_t whole_size_ = 0;  // of the whole state as last written
  bool whole_due_ = false;
  std::string last_errors_[static_cast<int>(Failing::kCount)];
};

}  // namespace besedka
