// Nothing lost, nothing twice: replies go out only once their turn is
// saved, and a new run goes on where the last one stopped.
#include "service_fixture.h"

namespace besedka::service_test {
namespace {

using namespace std::chrono_literals;

class DurabilityTest : public ServiceTest {};

TEST_F(DurabilityTest, RepliesWaitUntilTheStateIsSaved) {
  files.FailWrite(std::string(kServiceChangesFile));
  EXPECT_EQ(Say({Private(1, "привет")}), std::vector<Sent>{});
  EXPECT_EQ(Say({Private(2, "привет")}), std::vector<Sent>{});
  EXPECT_EQ(log.size(), 1u);  // reported once
  files.ClearFaults();
  now += 1s;
  EXPECT_EQ(Say({}), (std::vector<Sent>{{1, 0, "Ответ."}, {2, 0, "Ответ."}}));
}

TEST_F(DurabilityTest, ANewRunGoesOnWithEveryConversationAndEveryUnsentReply) {
  Say({Private(1, "привет")});
  now += 2s;
  Service().TakeUpdates({Private(1, "как дела"), Private(2, "привет")}, now);
  const std::vector<OutgoingReply> due = Service().DueReplies(now);
  ASSERT_EQ(due.size(), 2u);
  Service().ReplySent(due[1].id);
  Service().Save();
  const std::int64_t next_update = Service().NextUpdateId();
  // The run is killed with chat 1's reply on its way, and started again.
  Restart();
  EXPECT_EQ(Service().NextUpdateId(), next_update);
  EXPECT_EQ(SendDue(), (std::vector<Sent>{{1, 0, "Ответ."}}));
  // The conversation goes on: the same phrase is a repeat.
  now += 2s;
  EXPECT_EQ(Say({Private(1, "как дела")}), (std::vector<Sent>{{1, 0, "Повтор."}}));
  // An update the last run took is not taken again.
  Restart();
  IncomingMessage old = Private(1, "что-то");
  old.update_id = next_update - 1;
  EXPECT_EQ(Say({old}), std::vector<Sent>{});
}

TEST_F(DurabilityTest, ATurnSavesWhatItChangedAndNowAndThenTheWholeState) {
  // Many conversations, each with a long transcript; every reply goes at once.
  settings.pacing.all_per_second = 1000;
  for (int round = 0; round < 3; ++round) {
    std::vector<IncomingMessage> messages;
    for (int chat = 1; chat <= 200; ++chat) messages.push_back(Private(chat, "раз два три"));
    now += 2s;
    Say(messages);
  }
  const std::size_t whole = memory.Contents(kServiceStateFile).value_or("").size();
  ASSERT_GT(whole, 80'000u);
  // One more turn writes its own conversation only, not the whole.
  const int whole_writes = files.writes_of(kServiceStateFile);
  now += 2s;
  EXPECT_EQ(Say({Private(7, "четыре")}), (std::vector<Sent>{{7, 0, "Ответ."}}));
  EXPECT_EQ(files.writes_of(kServiceStateFile), whole_writes);
  EXPECT_LT(memory.Contents(kServiceChangesFile).value_or("").size(), 10'000u);
  // A new run has it all: the whole state and the changes since.
  Restart();
  EXPECT_EQ(Service().State().conversations.size(), 200u);
  EXPECT_EQ(Service().State().conversations.at({7, 0}).dialogue.transcript.Count(), 8);
  now += 2s;
  EXPECT_EQ(Say({Private(7, "четыре")}), (std::vector<Sent>{{7, 0, "Повтор."}}));
  // Which first wrote the whole state anew, so that the changes file can start again.
  EXPECT_EQ(files.writes_of(kServiceStateFile), whole_writes + 1);
}

TEST_F(DurabilityTest, AStateFileThatIsNotTheServicesStopsTheStart) {
  memory.Put(kServiceStateFile, "besedka-bot state 1\nnext_update x\nend\n");
  EXPECT_THROW(Service(), ServiceStateError);
}

TEST_F(DurabilityTest, RepliesKeepTheirOrderInAChatAndTheLimitsOfTheMessenger) {
  settings.pacing.all_per_second = 3;
  settings.pacing.group_per_minute = 2;
  Service().TakeUpdates({Private(1, "раз"), Private(1, "два"), Private(2, "раз"),
                         Private(3, "раз"), Private(4, "раз"),
                         Group(-100, 5, "@besedka_bot раз"), Group(-100, 5, "@besedka_bot два"),
                         Group(-100, 5, "@besedka_bot три")},
                        now);
  // Three in all this second: one per chat, in order.
  EXPECT_EQ(SendDue(), (std::vector<Sent>{{1, 0, "Ответ."}, {2, 0, "Ответ."}, {3, 0, "Ответ."}}));
  EXPECT_EQ(SendDue(), std::vector<Sent>{});
  now += 1s;
  const std::vector<Sent> second = SendDue();
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(second[0].chat_id, 1);
  EXPECT_EQ(second[2].chat_id, -100);
  now += 1s;
  EXPECT_EQ(SendDue().size(), 1u);  // the group's second
  // Two a minute in the group: its third waits for the minute to pass.
  now += 30s;
  EXPECT_EQ(SendDue(), std::vector<Sent>{});
  now += 30s;
  EXPECT_EQ(SendDue().size(), 1u);
}

TEST_F(DurabilityTest, AReplyThatFailedIsTriedAgainFirstInItsChat) {
  Service().TakeUpdates({Private(1, "раз"), Private(1, "два")}, now);
  const std::vector<OutgoingReply> first = Service().DueReplies(now);
  ASSERT_EQ(first.size(), 1u);
  Service().ReplyFailed(first[0].id);
  now += 1s;
  const std::vector<OutgoingReply> again = Service().DueReplies(now);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].id, first[0].id);
}

}  // namespace
}  // namespace besedka::service_test
