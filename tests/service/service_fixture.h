// Shared fixture of the service's tests: the service over a phrase base in
// memory whose every reply is known in advance, time stepped by hand, and the
// messenger's side played by the test: it hands in messages and records what
// the service gives it to send.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/line_store.h"
#include "cp1251_literals.h"
#include "fault_file_system.h"
#include "fixed_date_time.h"
#include "memory_file_system.h"
#include "scripted_random.h"
#include "service/chat_service.h"
#include "small_base.h"

namespace besedka::service_test {

using Lines = std::vector<std::string>;
using besedka::test_support::operator""_w;

inline constexpr std::int64_t kAdmin = 7;

// What went out to a chat.
struct Sent {
  std::int64_t chat_id = 0;
  std::int64_t reply_to = 0;
  std::string text;  // UTF-8
  friend bool operator==(const Sent&, const Sent&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Sent& sent) {
    return out << sent.chat_id << "/" << sent.reply_to << ": " << sent.text;
  }
};

class ServiceTest : public ::testing::Test {
 protected:
  ServiceTest() {
    test_support::KnownAnswersBase().PutInto(memory);
    settings.admins = {kAdmin};
  }

  // The service, made on first use with the settings as the test left them.
  ChatService& Service() {
    if (!service) {
      service = std::make_unique<ChatService>(
          files, random, clock, settings,
          [this](std::string_view line) { log.emplace_back(line); });
      service->Restore();
      service->SetUsername("besedka_bot");
    }
    return *service;
  }

  // The service of a new run on the same files.
  void Restart() { service.reset(); }

  IncomingMessage Private(std::int64_t chat, std::string_view text) {
    IncomingMessage message;
    message.update_id = next_update_++;
    message.chat_id = chat;
    message.sender_id = chat;
    message.message_id = next_message_++;
    message.has_text = true;
    message.text = text;
    return message;
  }

  IncomingMessage Group(std::int64_t chat, std::int64_t user, std::string_view text) {
    IncomingMessage message = Private(chat, text);
    message.chat_kind = ChatKind::kGroup;
    message.sender_id = user;
    return message;
  }

  // A line said to the bot on an IRC network: in channel ("" for a private
  // query), by nick, logged in to account ("" for none).
  static IncomingMessage Irc(std::string_view network, std::string_view channel,
                             std::string_view nick, std::string_view text,
                             std::string_view account = {}) {
    IncomingMessage message;
    message.network = network;
    message.chat_kind = channel.empty() ? ChatKind::kPrivate : ChatKind::kGroup;
    message.channel = channel;
    message.nick = nick;
    message.account = account;
    message.has_text = true;
    message.text = text;
    return message;
  }

  // Sends every reply due to an IRC network, one at a time as its adapter
  // does: "channel/nick: text".
  Lines SendDueOn(std::string_view network) {
    Lines sent;
    for (std::vector<OutgoingReply> due = Service().DueReplies(now, network); !due.empty();
         due = Service().DueReplies(now, network)) {
      sent.push_back(due[0].channel + "/" + due[0].nick + ": " + due[0].text);
      Service().ReplySent(due[0].id);
    }
    Service().Save();
    return sent;
  }

  static IncomingMessage ReplyingTo(IncomingMessage message, std::string_view bot_text) {
    message.replies_to_bot = true;
    message.replied_text = bot_text;
    return message;
  }

  // Takes the messages, then sends everything that may go out now.
  std::vector<Sent> Say(const std::vector<IncomingMessage>& messages) {
    Service().TakeUpdates(messages, now);
    return SendDue();
  }

  std::vector<Sent> SendDue() {
    std::vector<Sent> sent;
    for (const OutgoingReply& reply : Service().DueReplies(now)) {
      sent.push_back({reply.chat_id, reply.reply_to_message_id, reply.text});
      Service().ReplySent(reply.id);
    }
    Service().Save();
    return sent;
  }

  // Steps the clock and lets a second of silence pass.
  std::vector<Sent> Wait(std::chrono::milliseconds how_long) {
    now += how_long;
    Service().Tick(now);
    return SendDue();
  }

  Lines FileLines(std::string_view name) {
    LineStore store(&memory);
    store.LoadFromFile(name);
    return store.Lines();
  }

  // The lines of the log blocks written so far, in UTF-8.
  Lines LogUtf8() {
    Lines lines;
    for (const std::string& line : FileLines("Base\\Log.Tovrel")) {
      lines.push_back(Cp1251ToUtf8(line));
    }
    return lines;
  }

  test_support::MemoryFileSystem memory;
  test_support::FaultFileSystem files{memory};
  test_support::ScriptedRandom random;
  test_support::FixedDateTime clock;
  ServiceSettings settings;
  std::vector<std::string> log;
  std::unique_ptr<ChatService> service;
  ServiceTime now{1'700'000'000'000};

 private:
  std::int64_t next_update_ = 100;
  std::int64_t next_message_ = 1;
};

}  // namespace besedka::service_test
