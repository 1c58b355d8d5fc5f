// The client's side of one IRC connection, without the network: what to
// send when connected, what each line from the server asks for, and what
// people said to the bot. The adapter above it owns the socket and hands
// over the lines and the time; everything here is stepped by hand in tests.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "irc/flood_pacer.h"
#include "irc/irc_message.h"
#include "irc/wire_text.h"

namespace besedka::irc {

struct ChannelSetting {
  std::string name;  // "#channel"
  std::string key;   // empty when it needs none
};

struct SessionSettings {
  std::string nick;
  std::vector<std::string> alternate_nicks;  // tried in order when the nick is taken
  std::string username;
  std::string realname;
  std::string password;       // the server's PASS; empty for none
  std::string sasl_user;      // SASL PLAIN when not empty
  std::string sasl_password;
  std::vector<ChannelSetting> channels;
  WireEncoding encoding = WireEncoding::kUtf8;
  std::string version;  // the answer to CTCP VERSION
  std::chrono::seconds rejoin_wait{30};    // after a kick
  std::chrono::seconds quiet_ping{120};    // no traffic: ask the server
  std::chrono::seconds ping_timeout{240};  // no traffic: the connection is lost
  std::chrono::seconds account_wait{30};   // for WHOIS to tell an account
};

// A line somebody said to the bot: in a private query, or in a channel
// addressed to it by its nick at the start ("besedka: привет").
struct IncomingText {
  std::string channel;  // empty for a private query
  std::string nick;
  // The services account of the sender, from the server's account tag or
  // WHOIS; empty when the sender is logged in to none, or nobody can tell.
  std::string account;
  std::string text;  // UTF-8, without the address
};

class Session {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  explicit Session(SessionSettings settings);

  // A new connection is up: the lines of registration are waiting in
  // TakeLinesToSend.
  void Connected(TimePoint now);
  // One line from the server, without its line end.
  void Received(std::string_view line, TimePoint now);
  // The passing of time: rejoins after a kick, the quiet ping, the accounts
  // that WHOIS did not tell in time.
  void Tick(TimePoint now);

  // A reply to what somebody said (UTF-8): in a channel it starts with the
  // person's nick; cut to fit the lines as the server relays them; an empty
  // reply is sent as "…". Paced with the other paced lines.
  void Reply(const IncomingText& to, std::string_view utf8_text);

  // The lines to write now, in order (without line ends): the protocol's own
  // at once, replies and notices as the pace allows.
  std::vector<std::string> TakeLinesToSend(TimePoint now);
  // When paced lines wait: the moment the next may go.
  std::optional<TimePoint> NextPacedLine() const { return paced_.NextDue(); }

  // What people said since the last call, in the order the server sent it.
  std::vector<IncomingText> TakeIncoming();
  // Lines for the service's log, one per change of state.
  std::vector<std::string> TakeLog();

  // The connection is to be closed and made anew: the server sent ERROR, or
  // nothing came for the ping timeout.
  bool ConnectionLost() const { return lost_; }
  bool Registered() const { return registered_; }
  const std::string& Nick() const { return nick_; }
  // The channels joined now.
  const std::set<std::string>& Channels() const { return joined_; }
  // Whether the bot was kicked from channel and waits to join it again.
  bool Rejoining(std::string_view channel) const;
  // The paced lines waiting, and their bytes (a flood shows here).
  std::size_t WaitingLines() const { return paced_.Waiting(); }
  std::size_t WaitingBytes() const { return paced_.WaitingBytes(); }

  // The room for the text of a PRIVMSG to target, as the server relays it
  // with the bot's prefix ":nick!user@host " in front, within 512 bytes.
  std::size_t TextRoom(std::string_view target) const;

 private:
  void Send(std::string line) { immediate_.push_back(std::move(line)); }
  void OnCap(const Message& message);
  void OnRegistered(const Message& message);
  void OnNickTaken();
  void OnPrivmsg(const Message& message, TimePoint now);
  void OnKick(const Message& message, TimePoint now);
  void OnCannotJoin(const Message& message);
  void OnWhoisAccount(const Message& message);
  void OnEndOfWhois(const Message& message);
  void JoinChannel(const ChannelSetting& channel);
  void EndCapabilities();
  void Deliver(IncomingText text);
  void ReleaseHeld(TimePoint now, bool timed_out);
  void Log(std::string line) { log_.push_back(std::move(line)); }
  const ChannelSetting* ChannelNamed(std::string_view name) const;

  SessionSettings settings_;
  FloodPacer paced_;
  std::vector<std::string> immediate_;
  std::vector<IncomingText> incoming_;
  std::vector<std::string> log_;

  std::string nick_;
  std::size_t next_alternate_ = 0;
  int nick_suffix_ = 0;
  bool registered_ = false;
  bool lost_ = false;
  bool capabilities_ended_ = false;
  std::vector<std::string> offered_;  // CAP LS, gathered over its lines
  std::set<std::string> enabled_;     // CAP ACK
  // The bot's own "user@host" as the server shows it, once seen.
  std::string user_host_;
  std::set<std::string> joined_;
  std::set<std::string> given_up_;  // banned, invite only, full, wrong key
  struct Rejoin {
    std::string channel;
    TimePoint at;
  };
  std::vector<Rejoin> rejoins_;
  TimePoint last_traffic_{};
  bool quiet_ping_sent_ = false;

  // Lines that wait for WHOIS to tell their sender's account, and every
  // line that came after them, so that the order stays.
  struct Held {
    IncomingText text;
    bool needs_account = false;
    TimePoint asked{};
  };
  std::deque<Held> held_;
};

}  // namespace besedka::irc
