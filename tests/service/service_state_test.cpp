// The state file: what is written is read back, and what is not the
// service's is refused with its line.
#include <gtest/gtest.h>

#include "service/service_state.h"

namespace besedka {
namespace {

// Network, channel and nick keep their defaults here, so this builds a reply to a chat known by
// number; IrcReply starts from it and fills those three in.
OutgoingReply Reply(std::uint64_t id, std::int64_t chat_id, ChatKind kind,
                    std::int64_t reply_to, std::string text) {
  OutgoingReply reply;
  reply.id = id;
  reply.chat_id = chat_id;
  reply.chat_kind = kind;
  reply.reply_to_message_id = reply_to;
  reply.text = std::move(text);
  return reply;
}

OutgoingReply IrcReply(std::uint64_t id, std::string channel, std::string nick, std::string text) {
  // The kind follows from the channel: "#besedka" gives a group reply, "" a private one. It has to
  // be read here, before channel is moved from below.
  OutgoingReply reply = Reply(id, 0, channel.empty() ? ChatKind::kPrivate : ChatKind::kGroup, 0,
                              std::move(text));
  reply.network = "libera";
  reply.channel = std::move(channel);
  reply.nick = std::move(nick);
  return reply;
}

TEST(ServiceStateTest, EveryPartOfTheStateIsReadBackAsWritten) {
  ServiceState state;
  // Too large for 32 bits, so a reader that narrowed it would make the second writing differ from
  // the first.
  state.next_update_id = 1234567890123;
  state.next_reply_id = 42;
  // The line break inside the text would split a line-based file if it were written raw; the reply
  // with an empty text that follows must keep its place too.
  state.replies.push_back(Reply(40, -1001, ChatKind::kGroup, 77, "Привет \n;^ and \x01"));
  state.replies.push_back(Reply(41, 5, ChatKind::kPrivate, 0, ""));
  state.replies.push_back(IrcReply(42, "#besedka", "[Bob]", "Привет"));
  state.replies.push_back(IrcReply(43, "", "eve", "…"));
  state.migrated_chats[-100] = -1000100;
  // The same nick inside a channel and outside one makes two keys. Each entry gets a different
  // field set, so mixing them up would show in the last checks.
  state.conversations[ConversationKey::OnIrc("libera", "#besedka", "[bob]")].kind = ChatKind::kGroup;
  state.conversations[ConversationKey::OnIrc("libera", "", "[bob]")].last_heard = ServiceTime(5);
  // This reference is used again after {5, 0} is inserted, so the container's insertions must
  // leave references valid.
  Conversation& conversation = state.conversations[{-1001, 9}];
  conversation.kind = ChatKind::kGroup;
  conversation.last_heard = ServiceTime(1700000000123);
  conversation.last_reply = ServiceTime(1700000000456);
  conversation.remarked = true;
  // These bytes are not valid UTF-8 (0xCF cannot be followed by 0xD0 there), so dialogue text has
  // to survive byte for byte, without any re-encoding.
  conversation.dialogue.state = {"\xCF\xD0\xC8", "\xCF\xF0\xE8.", "", 17};
  conversation.dialogue.chat.Add("\xCF\xF0\xE8.", Speaker::kUser);
  // An empty line still counts as a line: its speaker is looked up at index 1 below.
  conversation.dialogue.chat.Add("", Speaker::kProgram);
  conversation.dialogue.transcript.Add("USER:     \xCF\xF0\xE8.");
  conversation.dialogue.transcript.Add("CPU:     ");
  // Indexing alone creates the entry, so a conversation with nothing set must be written as well.
  state.conversations[{5, 0}];

  const ServiceState read = ReadServiceState(WriteServiceState(state));
  // Covers whatever the writer puts out, but a field it left out would be absent from both sides;
  // the direct checks that follow catch that.
  EXPECT_EQ(WriteServiceState(read), WriteServiceState(state));
  EXPECT_EQ(read.replies, state.replies);
  const Conversation& back = read.conversations.at({-1001, 9});
  EXPECT_EQ(back.dialogue.state.prev_reply, "\xCF\xF0\xE8.");
  EXPECT_EQ(back.dialogue.state.idle_ticks, 17);
  EXPECT_EQ(back.dialogue.chat.Lines()[1].speaker, Speaker::kProgram);
  EXPECT_EQ(back.dialogue.transcript.Lines(), conversation.dialogue.transcript.Lines());
  EXPECT_TRUE(back.remarked);
  EXPECT_EQ(back.last_reply, ServiceTime(1700000000456));
  EXPECT_EQ(read.migrated_chats, state.migrated_chats);
  // Two IRC keys, {-1001, 9} and the untouched {5, 0}: 2 + 1 + 1 = 4.
  EXPECT_EQ(read.conversations.size(), 4u);
  EXPECT_EQ(read.conversations.at(ConversationKey::OnIrc("libera", "#besedka", "[bob]")).kind,
            ChatKind::kGroup);
  EXPECT_EQ(read.conversations.at(ConversationKey::OnIrc("libera", "", "[bob]")).last_heard,
            ServiceTime(5));
}

TEST(ServiceStateTest, ChangesApplyToTheWholeStateTheyFollowOnly) {
  ServiceState state;
  state.generation = 4;
  state.conversations[{1, 0}].dialogue.state.prev_reply = "a";
  state.conversations[{2, 0}].dialogue.state.prev_reply = "b";
  state.conversations[{3, 0}];
  state.conversations[ConversationKey::OnIrc("libera", "", "gone")];
  // Going through the written form gives a separate state of the same generation, 4, to edit while
  // the original stays as the base.
  ServiceState now = ReadServiceState(WriteServiceState(state));
  now.next_update_id = 77;
  now.replies.push_back(Reply(9, 3, ChatKind::kPrivate, 0, "x"));
  now.replies.push_back(IrcReply(10, "#c", "bob", "y"));
  now.migrated_chats[-100] = -1000100;
  now.conversations[{2, 0}].dialogue.state.prev_reply = "c";
  now.conversations.erase({3, 0});
  now.conversations.erase(ConversationKey::OnIrc("libera", "", "gone"));
  now.conversations[{4, 5}].kind = ChatKind::kGroup;
  const ConversationKey irc = ConversationKey::OnIrc("libera", "#c", "bob");
  now.conversations[irc].kind = ChatKind::kGroup;
  // The first list names conversations changed or added, the second those erased. {1, 0} is in
  // neither and must come from the base, while the update id, replies and migrated chats are
  // carried without being listed.
  const std::string changes = WriteServiceChanges(
      now, {{2, 0}, {4, 5}, irc}, {{3, 0}, ConversationKey::OnIrc("libera", "", "gone")});

  ServiceState applied = ReadServiceState(WriteServiceState(state));
  // The changes are applied in place, and the comparison after this means nothing if they were
  // refused, hence the assert.
  ASSERT_TRUE(ApplyServiceChanges(changes, applied));
  EXPECT_EQ(WriteServiceState(applied), WriteServiceState(now));
  // Changes of an older whole state are in the newer one already.
  ServiceState newer = ReadServiceState(WriteServiceState(state));
  newer.generation = 5;
  // A generation of 5 against the changes' 4 is an expected mismatch, reported by false; text that
  // is not a change list at all throws instead.
  EXPECT_FALSE(ApplyServiceChanges(changes, newer));
  EXPECT_EQ(newer.conversations.size(), 4u);
  EXPECT_THROW(ApplyServiceChanges(WriteServiceState(state), applied), ServiceStateError);
}

TEST(ServiceStateTest, AFileThatIsNotTheServicesNamesItsLine) {
  // Lines count from 1, and an empty text has none, hence 0. A state without its closing end is
  // reported at its last line, and a line after end at its own number, 3 in that row.
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"", "line 0"},
      {"something else\nend\n", "line 1"},
      {"besedka-bot state 1\nnext_update 5\n", "line 2"},  // cut short
      {"besedka-bot state 1\nnext_update five\nend\n", "line 2"},
      {"besedka-bot state 1\nreply 1 2 p 0 4g\nend\n", "line 2"},
      {"besedka-bot state 1\nchat u 41\nend\n", "line 2"},
      {"besedka-bot state 1\nend\nnext_update 5\n", "line 3"},
      // A version this program does not know, and IRC lines without their network or nick.
      {"besedka-bot state 3\nend\n", "line 1"},
      {"besedka-bot state 2\nirc_reply 1 - p - 626f62 41\nend\n", "line 2"},
      {"besedka-bot state 2\nirc_reply 1 6c p - - 41\nend\n", "line 2"},
      {"besedka-bot state 2\nirc_conversation - - 626f62 p 0 0 0 0 - - -\nend\n", "line 2"},
      {"besedka-bot state 2\nmigrated -100\nend\n", "line 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Reaching ADD_FAILURE means nothing was thrown; it does not stop the loop, so the remaining
    // rows are still tried.
    try {
      ReadServiceState(c.text);
      ADD_FAILURE() << "read";
    } catch (const ServiceStateError& error) {
      // The whole message is compared, so a wrong line number cannot pass as a longer one with the
      // same beginning.
      EXPECT_EQ(std::string(error.what()), std::string(c.line) + " is not as the service writes it");
    }
  }
}

}  // namespace
}  // namespace besedka
