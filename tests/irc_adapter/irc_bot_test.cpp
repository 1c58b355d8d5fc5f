// The IRC adapter of the service over a scripted connection: what people
// say goes to the service, and a reply leaves the service's saved state only
// once its lines are written to the server, one reply at a time.
#include "irc_adapter/irc_bot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "fixed_date_time.h"
#include "memory_file_system.h"
#include "scripted_random.h"
#include "small_base.h"

namespace besedka::irc {
namespace {

using namespace std::chrono_literals;

// A server that sends the lines the test gives it and keeps what is written.
struct ScriptedServer {
  std::deque<std::string> to_read;
  std::vector<std::string> written;
};

class ScriptedConnection : public IrcConnection {
 public:
  explicit ScriptedConnection(ScriptedServer& server) : server_(server) {}
  bool ReadLines(std::chrono::milliseconds, std::vector<std::string>& lines, std::string*) override {
    while (!server_.to_read.empty()) {
      lines.push_back(std::move(server_.to_read.front()));
      server_.to_read.pop_front();
    }
    return true;
  }
  bool WriteLine(std::string_view line, std::string*) override {
    server_.written.emplace_back(line);
    return true;
  }

 private:
  ScriptedServer& server_;
};

class IrcBotTest : public ::testing::Test {
 protected:
  IrcBotTest() {
    test_support::KnownAnswersBase().PutInto(memory);
    SessionSettings session;
    session.nick = "besedka";
    session.username = "besedka";
    session.channels = {{"#c", ""}};
    session.rejoin_wait = std::chrono::seconds(1);
    bot = std::make_unique<IrcBot>(
        service, "test", ConnectionSettings{}, session,
        [this](std::string_view line) { log.emplace_back(line); }, [this] { return now; },
        [this](const ConnectionSettings&, std::string*) {
          return std::make_unique<ScriptedConnection>(server);
        });
    server.to_read = {":irc.test 001 besedka :Welcome",
                      ":besedka!bot@host JOIN #c"};
    bot->Receive(1ms);
    server.written.clear();
  }

  // The replies the saved state holds as waiting.
  int SavedReplies() {
    const std::string changes = memory.Contents("besedka-bot.changes").value_or("");
    int count = 0;
    for (std::size_t at = changes.find("\nirc_reply "); at != std::string::npos;
         at = changes.find("\nirc_reply ", at + 1)) {
      ++count;
    }
    return count;
  }

  // The PRIVMSG lines written since the last call.
  std::vector<std::string> Said() {
    std::vector<std::string> said;
    for (const std::string& line : server.written) {
      if (line.starts_with("PRIVMSG ")) said.push_back(line);
    }
    server.written.clear();
    return said;
  }

  test_support::MemoryFileSystem memory;
  test_support::ScriptedRandom random;
  test_support::FixedDateTime clock;
  ChatService service{memory, random, clock, ServiceSettings{}, [](std::string_view) {}};
  ScriptedServer server;
  std::vector<std::string> log;
  ServiceTime now{1'700'000'000'000};
  std::unique_ptr<IrcBot> bot;
};

TEST_F(IrcBotTest, AReplyStaysSavedUntilItsLinesAreWritten) {
  server.to_read = {":anna!a@h PRIVMSG besedka :привет", ":boris!b@h PRIVMSG #c :besedka: привет",
                    ":vera!v@h PRIVMSG #c :привет всем"};
  bot->Receive(1ms);
  ASSERT_EQ(service.State().replies.size(), 2u);
  EXPECT_EQ(service.State().conversations.size(), 2u);
  // The first goes to the session; the second waits in the service.
  bot->SendDue(now);
  EXPECT_TRUE(Said().empty());
  EXPECT_EQ(service.State().replies.size(), 2u);
  bot->Receive(1ms);
  EXPECT_EQ(Said(), (std::vector<std::string>{"PRIVMSG anna :Ответ."}));
  // Written: it leaves the saved state, and the next goes.
  bot->SendDue(now);
  EXPECT_EQ(service.State().replies.size(), 1u);
  EXPECT_EQ(SavedReplies(), 1);
  bot->Receive(1ms);
  EXPECT_EQ(Said(), (std::vector<std::string>{"PRIVMSG #c :boris: Ответ."}));
  bot->SendDue(now);
  EXPECT_TRUE(service.State().replies.empty());
  EXPECT_EQ(SavedReplies(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"IRC test: connected to :6697",
                                           "IRC test: registered as besedka", "IRC test: joined #c"}));
}

TEST_F(IrcBotTest, AReplyToAChannelItWasKickedFromWaitsUntilItJoinsAgain) {
  server.to_read = {":boris!b@h PRIVMSG #c :besedka: привет",
                    ":boris!b@h KICK #c besedka :out"};
  bot->Receive(1ms);
  bot->SendDue(now);
  bot->Receive(1ms);
  EXPECT_TRUE(Said().empty());
  EXPECT_EQ(service.State().replies.size(), 1u);
  // A second after the kick it joins again, and the reply goes.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::find(server.written.begin(), server.written.end(), "JOIN #c") == server.written.end()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    bot->SendDue(now);
    bot->Receive(50ms);
  }
  EXPECT_TRUE(Said().empty());
  bot->SendDue(now);
  bot->Receive(1ms);
  EXPECT_EQ(Said(), (std::vector<std::string>{"PRIVMSG #c :boris: Ответ."}));
}

}  // namespace
}  // namespace besedka::irc
