// The service's one loop over its adapters, with networks played by the
// test and the clock stepped by hand: each network receives and sends in
// every round, the silence is ticked, and a network that fails ends it.
#include "service/service_loop.h"

#include "service_fixture.h"

namespace besedka::service_test {
namespace {

using namespace std::chrono_literals;

// A network that hands the service its messages in its first round and
// records what it sends; after rounds_left rounds it stops the loop, or
// fails.
class PlayedNetwork : public ChatNetwork {
 public:
  PlayedNetwork(ChatService& service, std::string name, std::vector<IncomingMessage> messages,
                ServiceTime& now)
      : service_(service), name_(std::move(name)), messages_(std::move(messages)), now_(now) {}

  void Receive(std::chrono::milliseconds wait) override {
    waits.push_back(wait);
    now_ += 600ms;
    if (!messages_.empty()) service_.TakeUpdates(std::exchange(messages_, {}), now_);
  }
  void SendDue(ServiceTime now) override {
    for (const OutgoingReply& reply : service_.DueReplies(now, name_)) {
      sent.push_back(reply.text);
      service_.ReplySent(reply.id);
    }
    if (--rounds_left == 0) {
      if (fail) {
        failed_ = true;
      } else if (stop != nullptr) {
        *stop = true;
      }
    }
  }
  bool Failed() const override { return failed_; }

  std::vector<std::string> sent;
  std::vector<std::chrono::milliseconds> waits;
  int rounds_left = 3;
  bool fail = false;
  std::atomic<bool>* stop = nullptr;

 private:
  ChatService& service_;
  std::string name_;
  std::vector<IncomingMessage> messages_;
  ServiceTime& now_;
  bool failed_ = false;
};

class ServiceLoopTest : public ServiceTest {
 protected:
  ServiceLoopTest() {
    settings.irc["libera"];
    settings.long_silence = 5s;
  }
};

TEST_F(ServiceLoopTest, EveryNetworkGetsItsOwnRepliesAndTheSilenceIsTicked) {
  PlayedNetwork telegram(Service(), "", {Private(1, "привет")}, now);
  PlayedNetwork irc(Service(), "libera", {Irc("libera", "", "anna", "привет")}, now);
  std::atomic<bool> stop{false};
  irc.stop = &stop;
  telegram.rounds_left = irc.rounds_left = 10;
  EXPECT_EQ(RunServiceLoop(Service(), {&telegram, &irc}, stop, [this] { return now; }, 20ms), 0);
  EXPECT_EQ(telegram.sent, (Lines{"Ответ."}));
  EXPECT_EQ(irc.sent, (Lines{"Ответ."}));
  EXPECT_EQ(telegram.waits.front(), 20ms);
  // The silence was ticked: both conversations, silent past the setting, are closed.
  EXPECT_TRUE(Service().State().conversations.empty());
  EXPECT_EQ(LogUtf8().size(), 18u);  // two blocks of one turn each
}

TEST_F(ServiceLoopTest, ANetworkThatFailsEndsTheLoopWithStatusOne) {
  PlayedNetwork telegram(Service(), "", {}, now);
  PlayedNetwork irc(Service(), "libera", {}, now);
  telegram.fail = true;
  telegram.rounds_left = 2;
  std::atomic<bool> stop{false};
  EXPECT_EQ(RunServiceLoop(Service(), {&telegram, &irc}, stop, [this] { return now; }), 1);
  EXPECT_TRUE(stop.load());
  EXPECT_EQ(telegram.waits.size(), 2u);
  EXPECT_EQ(irc.waits.size(), 2u);
}

}  // namespace
}  // namespace besedka::service_test
