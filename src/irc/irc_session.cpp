// Registration with capabilities and SASL, the channels, the server's
// pings, and the lines people say to the bot.
#include "irc/irc_session.h"

#include <algorithm>

namespace besedka::irc {
namespace {

// The capabilities asked for when offered: the time of a relayed line and
// the sender's account, which tells an admin from somebody who took the
// admin's nick.
constexpr std::string_view kWantedCapabilities[] = {"server-time", "account-tag"};

constexpr std::size_t kMaxLine = 512;   // with its CR LF
constexpr std::size_t kSaslChunk = 400;  // AUTHENTICATE carries at most this much
// Until the server shows the bot's own prefix: the longest user and host
// names servers give.
constexpr std::size_t kAssumedUserHost = 10 + 1 + 63;

constexpr std::string_view kEmptyReply = "\xE2\x80\xA6";  // "…"
constexpr char kCtcpMark = '\x01';

// Three bytes make a group of 24 bits, read out as four digits of six bits. A short last group is
// filled up with zero bits: the single byte "M" (0x4D) gives the indices 19 and 16 and then two
// fillers, "TQ==".
std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = 0;
    for (std::size_t j = 0; j < 3; ++j) {
      group = (group << 8) | (j < n ? static_cast<unsigned char>(bytes[i + j]) : 0u);
    }
    for (std::size_t j = 0; j < 4; ++j) {
      // n bytes need n + 1 digits, hence "<=": with two bytes left, j = 0, 1 and 2 are digits and
      // j = 3 is "=".
      out += j <= n ? kDigits[(group >> (18 - 6 * j)) & 0x3F] : '=';
    }
  }
  return out;
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < text.size()) {
    // Without a further blank, find gives npos; it is clamped to the size because npos + 1 would
    // wrap to 0 and the loop would begin again.
    const std::size_t end = std::min(text.find(' ', start), text.size());
    // Blanks in a row leave an empty span between them, which is skipped: "a  b" is two words.
    if (end > start) words.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// The name of an offered capability without its value ("sasl=PLAIN").
std::string_view CapabilityName(std::string_view offered) {
  return offered.substr(0, offered.find('='));
}

// The text after the bot's nick at the start of a channel line, when the
// line is addressed to it: the nick, then ":", "," or a blank, then the
// text. Nothing when it is not addressed.
std::optional<std::string_view> AddressedText(std::string_view text, std::string_view nick) {
  // The size check also guarantees that rest is not empty below, so front() may be read. The nick
  // alone, with nothing after it, does not count as addressed.
  if (text.size() <= nick.size() || !SameName(text.substr(0, nick.size()), nick)) return std::nullopt;
  std::string_view rest = text.substr(nick.size());
  if (rest.front() != ':' && rest.front() != ',' && rest.front() != ' ') return std::nullopt;
  rest.remove_prefix(1);
  const std::size_t start = rest.find_first_not_of(' ');
  // "bot:" is addressed but has no text, so it gives an empty view rather than nullopt; OnPrivmsg
  // drops it later. "bot:  hi" gives "hi".
  return start == std::string_view::npos ? std::string_view() : rest.substr(start);
}

bool IsChannel(std::string_view target) {
  return !target.empty() && (target.front() == '#' || target.front() == '&' ||
                             target.front() == '+' || target.front() == '!');
}

}  // namespace

Session::Session(SessionSettings settings) : settings_(std::move(settings)) {}

// State of the former connection is cleared here, since the same Session serves the next one.
// given_up_ stays, so a channel that refused the bot is not tried again after a reconnect;
// user_host_ stays too, as the best estimate for TextRoom until the next JOIN shows it anew.
void Session::Connected(TimePoint now) {
  immediate_.clear();
  nick_ = settings_.nick;
  next_alternate_ = 0;
  nick_suffix_ = 0;
  registered_ = false;
  lost_ = false;
  capabilities_ended_ = false;
  offered_.clear();
  enabled_.clear();
  joined_.clear();
  rejoins_.clear();
  last_traffic_ = now;
  quiet_ping_sent_ = false;
  paced_.Restart();
  // Lines held for an account are delivered without one: the server that
  // would have told it is gone.
  ReleaseHeld(now, true);

  // The server takes PASS only before registration completes, so it goes first. CAP LS comes
  // before NICK and USER because it makes the server hold registration open until CAP END, which
  // leaves time for SASL.
  if (!settings_.password.empty()) Send(FormatLine("PASS", {settings_.password}));
  Send("CAP LS 302");
  Send(FormatLine("NICK", {nick_}));
  Send(FormatLine("USER", {settings_.username, "0", "*", settings_.realname}));
}

void Session::Received(std::string_view line, TimePoint now) {
  // Any line proves the connection alive, even one that does not parse, so the clock restarts
  // before parsing.
  last_traffic_ = now;
  quiet_ping_sent_ = false;
  const std::optional<Message> parsed = ParseLine(line);
  if (!parsed) return;
  const Message& message = *parsed;
  const std::string& command = message.command;

  if (command == "PING") {
    // Send queues into immediate_, not paced_, so a long reply being paced out cannot delay the
    // PONG and cost the connection.
    Send(FormatLine("PONG", {std::string(message.Param(0))}));
  } else if (command == "CAP") {
    OnCap(message);
  } else if (command == "AUTHENTICATE") {
    if (message.Param(0) == "+") {
      // SASL PLAIN is one string of three fields parted by NUL: the identity to act as, the login
      // and the password. The first two are the same user here.
      std::string payload = Base64(settings_.sasl_user + '\0' + settings_.sasl_user + '\0' +
                                   settings_.sasl_password);
      for (std::size_t i = 0; i < payload.size(); i += kSaslChunk) {
        Send("AUTHENTICATE " + payload.substr(i, kSaslChunk));
      }
      // The server knows the payload is over by a chunk shorter than 400. When the last chunk is
      // full, an empty one, written "+", has to follow: 300 raw bytes make exactly 400 digits, so
      // one full chunk and then "+".
      if (payload.size() % kSaslChunk == 0) Send("AUTHENTICATE +");
    }
  } else if (command == "903") {
    Log("SASL: logged in as " + settings_.sasl_user);
    EndCapabilities();
  } else if (command == "902" || command == "904" || command == "905" || command == "906" ||
             command == "907" || command == "908") {
    // 908 lists the mechanisms the server knows and is not the outcome itself, so negotiation
    // stays open for the numeric that is.
    if (command != "908") {
      Log("SASL: not logged in (" + std::string(message.Param(message.params.size() - 1)) + ")");
      EndCapabilities();
    }
  } else if (command == "001") {
    OnRegistered(message);
  } else if (command == "433" || command == "432" || command == "436" || command == "437") {
    // Once registered the bot still has its old nick when a change is refused, so there is nothing
    // to replace.
    if (!registered_) OnNickTaken();
  } else if (command == "NICK") {
    // nick_ has to follow the server's view: it decides which lines are addressed to the bot,
    // which events are its own, and how much room TextRoom leaves.
    if (SameName(NickOf(message.source), nick_)) nick_ = std::string(message.Param(0));
  } else if (command == "JOIN") {
    if (SameName(NickOf(message.source), nick_)) {
      const std::size_t bang = message.source.find('!');
      // The server relays the bot's own JOIN with its full prefix; from "bot!~b@host" the part
      // "~b@host" is kept, and TextRoom counts with its real length instead of the assumed one.
      if (bang != std::string::npos) user_host_ = message.source.substr(bang + 1);
      joined_.insert(std::string(message.Param(0)));
      Log("joined " + std::string(message.Param(0)));
    }
  } else if (command == "PART") {
    if (SameName(NickOf(message.source), nick_)) joined_.erase(std::string(message.Param(0)));
  } else if (command == "KICK") {
    OnKick(message, now);
  } else if (command == "471" || command == "473" || command == "474" || command == "475") {
    OnCannotJoin(message);
  } else if (command == "330") {
    OnWhoisAccount(message);
  } else if (command == "318") {
    OnEndOfWhois(message);
  } else if (command == "PRIVMSG") {
    OnPrivmsg(message, now);
  } else if (command == "ERROR") {
    Log("the server closed the connection: " + std::string(message.Param(0)));
    lost_ = true;
  }
}

void Session::OnCap(const Message& message) {
  const std::string_view sub = message.Param(1);
  if (sub == "LS") {
    // "CAP * LS * :caps" is one of several lines; "CAP * LS :caps" the last.
    const bool more = message.params.size() >= 4 && message.Param(2) == "*";
    // The list is the last parameter in both forms of the reply. Param(1) was "LS", so params is
    // not empty and back() is valid.
    for (std::string& cap : Words(message.params.back())) offered_.push_back(std::move(cap));
    if (more) return;
    std::vector<std::string> wanted;
    for (const std::string& offered : offered_) {
      const std::string_view name = CapabilityName(offered);
      const bool want =
          (name == "sasl" && !settings_.sasl_user.empty()) ||
          std::find(std::begin(kWantedCapabilities), std::end(kWantedCapabilities), name) !=
              std::end(kWantedCapabilities);
      // The bare name is requested, without the value it was offered with: "sasl=PLAIN" is asked
      // for as "sasl".
      if (want) wanted.emplace_back(name);
    }
    if (!settings_.sasl_user.empty() &&
        std::find(wanted.begin(), wanted.end(), "sasl") == wanted.end()) {
      Log("SASL: the server offers none; going on without logging in");
    }
    if (wanted.empty()) {
      EndCapabilities();
      return;
    }
    std::string request;
    for (const std::string& name : wanted) request += (request.empty() ? "" : " ") + name;
    Send(FormatLine("CAP", {"REQ", request}));
  } else if (sub == "ACK") {
    for (const std::string& cap : Words(message.params.back())) enabled_.insert(cap);
    // With SASL granted, CAP END must wait for the login's outcome (903 or a failure numeric in
    // Received); sent now, it would let registration complete without the login.
    if (enabled_.count("sasl") != 0) {
      Send("AUTHENTICATE PLAIN");
    } else {
      EndCapabilities();
    }
  } else if (sub == "NAK") {
    // A refused request enables nothing, so enabled_ stays empty and OnPrivmsg falls back to WHOIS
    // for accounts.
    EndCapabilities();
  }
}

// Several paths lead here, from OnCap and from the SASL numerics, and the flag keeps CAP END to
// one per connection.
void Session::EndCapabilities() {
  if (capabilities_ended_) return;
  capabilities_ended_ = true;
  Send("CAP END");
}

void Session::OnRegistered(const Message& message) {
  registered_ = true;
  // 001 is addressed to the nick the server really gave, which may differ from the one asked for.
  nick_ = std::string(message.Param(0));
  Log("registered as " + nick_);
  for (const ChannelSetting& channel : settings_.channels) {
    if (given_up_.count(channel.name) == 0) JoinChannel(channel);
  }
}

void Session::JoinChannel(const ChannelSetting& channel) {
  if (channel.key.empty()) {
    Send(FormatLine("JOIN", {channel.name}));
  } else {
    Send(FormatLine("JOIN", {channel.name, channel.key}));
  }
}

// Goes through the alternates first, then numbers the main nick. With "besedka" and the one
// alternate "besedka_", the tries are besedka, besedka_, besedka1, besedka2 and so on. The
// counters restart in Connected.
void Session::OnNickTaken() {
  const std::string taken = nick_;
  if (next_alternate_ < settings_.alternate_nicks.size()) {
    nick_ = settings_.alternate_nicks[next_alternate_++];
  } else {
    nick_ = settings_.nick + std::to_string(++nick_suffix_);
  }
  Log("the nick " + taken + " is taken; trying " + nick_);
  Send(FormatLine("NICK", {nick_}));
}

void Session::OnKick(const Message& message, TimePoint now) {
  const std::string channel(message.Param(0));
  if (!SameName(message.Param(1), nick_)) return;
  joined_.erase(channel);
  Log("kicked from " + channel + "; joining again in " +
      std::to_string(settings_.rejoin_wait.count()) + " s");
  // The JOIN is sent by Tick once the time has come. Until then Rejoining is true for the channel,
  // and IrcBot holds its replies back.
  rejoins_.push_back({channel, now + settings_.rejoin_wait});
}

void Session::OnCannotJoin(const Message& message) {
  const std::string channel(message.Param(1));
  static constexpr std::pair<std::string_view, std::string_view> kWhy[] = {
      {"471", "the channel is full"},
      {"473", "the channel is invite only"},
      {"474", "banned"},
      {"475", "wrong channel key"}};
  std::string_view why = message.command;
  for (const auto& [code, text] : kWhy) {
    if (message.command == code) why = text;
  }
  // OnRegistered consults this set, so the refusal outlasts the connection. Pending rejoins are
  // dropped as well, or Tick would try the channel again.
  given_up_.insert(channel);
  rejoins_.erase(std::remove_if(rejoins_.begin(), rejoins_.end(),
                                [&](const Rejoin& r) { return SameName(r.channel, channel); }),
                 rejoins_.end());
  Log("cannot join " + channel + " (" + std::string(why) + "); giving up on it");
}

bool Session::Rejoining(std::string_view channel) const {
  return std::any_of(rejoins_.begin(), rejoins_.end(),
                     [&](const Rejoin& rejoin) { return SameName(rejoin.channel, channel); });
}

const ChannelSetting* Session::ChannelNamed(std::string_view name) const {
  for (const ChannelSetting& channel : settings_.channels) {
    if (SameName(channel.name, name)) return &channel;
  }
  return nullptr;
}

void Session::OnPrivmsg(const Message& message, TimePoint now) {
  const std::string_view target = message.Param(0);
  std::string_view text = message.Param(1);
  const std::string nick(NickOf(message.source));
  // A line without a source has nobody to answer, and the bot's own lines must not be answered, or
  // it could talk to itself.
  if (nick.empty() || SameName(nick, nick_)) return;

  // With at least two bytes, ctcp below is not empty and back() is valid. The closing mark is
  // optional.
  if (text.size() >= 2 && text.front() == kCtcpMark) {
    std::string_view ctcp = text.substr(1);
    if (ctcp.back() == kCtcpMark) ctcp.remove_suffix(1);
    if (ctcp == "VERSION") {
      paced_.Push(FormatLine("NOTICE", {nick, std::string(1, kCtcpMark) + "VERSION " +
                                                  settings_.version + kCtcpMark}));
    }
    return;  // ACTION and the rest are not spoken to the bot
  }

  IncomingText incoming;
  incoming.nick = nick;
  if (IsChannel(target)) {
    // nullopt means the line was for others in the channel; an address without text passes here
    // and is dropped once converted.
    const std::optional<std::string_view> addressed = AddressedText(text, nick_);
    if (!addressed) return;
    text = *addressed;
    incoming.channel = std::string(target);
  } else if (!SameName(target, nick_)) {
    return;
  }
  incoming.text = WireToUtf8(text, settings_.encoding);
  // Dropping empty text also makes front() valid in the check for "!" below.
  if (incoming.text.empty()) return;

  // The account: from the tag when the server sends it (a line without it
  // comes from somebody logged in to none); else WHOIS is asked for a
  // command, the only kind of line whose sender's account matters.
  bool needs_account = false;
  if (enabled_.count("account-tag") != 0) {
    incoming.account = std::string(message.Tag("account").value_or(""));
  } else if (incoming.text.front() == '!') {
    needs_account = true;
  }
  if (needs_account) {
    Send(FormatLine("WHOIS", {nick}));
    held_.push_back({std::move(incoming), true, now});
  } else if (!held_.empty()) {
    // While an earlier command waits for its account, this line queues behind it though it needs
    // none itself; delivered at once, it would overtake that command.
    held_.push_back({std::move(incoming), false, now});
  } else {
    Deliver(std::move(incoming));
  }
}

void Session::OnWhoisAccount(const Message& message) {
  // 330 <me> <nick> <account> :is logged in as
  for (Held& held : held_) {
    // All waiting lines of this nick are filled in, so when somebody sends two commands quickly,
    // the first WHOIS answer serves both.
    if (held.needs_account && SameName(held.text.nick, message.Param(1))) {
      held.text.account = std::string(message.Param(2));
    }
  }
}

void Session::OnEndOfWhois(const Message& message) {
  // 318 <me> <nick> :End of WHOIS: what was not told by now is no account.
  for (Held& held : held_) {
    if (held.needs_account && SameName(held.text.nick, message.Param(1))) held.needs_account = false;
  }
  // The zero time keeps the timeout out of play here: now - asked does not reach account_wait, so
  // lines whose account is still open stay held. Timeouts are Tick's part.
  ReleaseHeld(TimePoint{}, false);
}

// Delivers from the front and stops at the first line still waiting for its account, which keeps
// the order of arrival. With timed_out set, everything goes, with whatever account is known by
// then.
void Session::ReleaseHeld(TimePoint now, bool timed_out) {
  while (!held_.empty()) {
    Held& first = held_.front();
    if (first.needs_account && !timed_out && now - first.asked < settings_.account_wait) break;
    Deliver(std::move(first.text));
    held_.pop_front();
  }
}

void Session::Deliver(IncomingText text) { incoming_.push_back(std::move(text)); }

void Session::Tick(TimePoint now) {
  for (auto it = rejoins_.begin(); it != rejoins_.end();) {
    // A rejoin that falls due while the bot is not registered stays in the list until it is.
    if (it->at <= now && registered_) {
      if (const ChannelSetting* channel = ChannelNamed(it->channel)) {
        JoinChannel(*channel);
      } else {
        JoinChannel({it->channel, ""});
      }
      it = rejoins_.erase(it);
    } else {
      ++it;
    }
  }
  // Checking the front is enough: lines are queued in order of arrival, so it has waited longest.
  // Its flag is cleared to let it go with an empty account, and ReleaseHeld then tests the ones
  // behind it against the same now.
  if (!held_.empty() && held_.front().needs_account &&
      now - held_.front().asked >= settings_.account_wait) {
    held_.front().needs_account = false;
    ReleaseHeld(now, false);
  }
  if (lost_) return;
  const auto quiet = now - last_traffic_;
  if (quiet >= settings_.ping_timeout) {
    Log("no traffic for " + std::to_string(settings_.ping_timeout.count()) +
        " s; the connection is lost");
    lost_ = true;
  } else if (quiet >= settings_.quiet_ping && !quiet_ping_sent_ && registered_) {
    Send(FormatLine("PING", {settings_.nick}));
    quiet_ping_sent_ = true;
  }
}

// With the nick "besedka", no prefix seen yet (74 assumed) and the target "#chat", the overhead is
// 1 + 7 + 1 + 74 + 1 + 8 + 5 + 2 + 2 = 101, which leaves 411 bytes.
std::size_t Session::TextRoom(std::string_view target) const {
  const std::size_t user_host = user_host_.empty() ? kAssumedUserHost : user_host_.size();
  // ":" nick "!" user@host " " "PRIVMSG " target " :" text CR LF
  const std::size_t overhead =
      1 + nick_.size() + 1 + user_host + 1 + 8 + target.size() + 2 + 2;
  // The sizes are unsigned, so subtracting a larger overhead would wrap to a huge room; 1 still
  // lets the text move on.
  return overhead >= kMaxLine ? 1 : kMaxLine - overhead;
}

void Session::Reply(const IncomingText& to, std::string_view utf8_text) {
  const std::string& target = to.channel.empty() ? to.nick : to.channel;
  std::string text(utf8_text.empty() ? kEmptyReply : utf8_text);
  // What a CR, an LF or a NUL would do to the line is kept out.
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
  // The nick as the server sent it, already in the wire's bytes.
  const std::string wire_address = to.channel.empty() ? std::string() : to.nick + ": ";
  const std::size_t room = TextRoom(target);
  // The address is repeated in front of each piece, so it is taken off the room once for all: 411
  // bytes less "anna: " leave 405.
  const std::size_t text_room = room > wire_address.size() ? room - wire_address.size() : 1;
  // The text is converted before it is cut because the room is in wire bytes: a Cyrillic letter
  // takes two in UTF-8 but one in Windows-1251.
  for (const std::string& piece :
       SplitToFit(Utf8ToWire(text, settings_.encoding), text_room, settings_.encoding)) {
    paced_.Push("PRIVMSG " + target + " :" + wire_address + piece);
  }
}

std::vector<std::string> Session::TakeLinesToSend(TimePoint now) {
  std::vector<std::string> lines = std::move(immediate_);
  immediate_.clear();
  // Before registration the server would refuse a PRIVMSG, so paced lines stay queued, while the
  // lines of registration itself go out. Immediate lines come first in the result.
  if (registered_) {
    for (std::string& line : paced_.TakeDue(now)) lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<IncomingText> Session::TakeIncoming() {
  // A moved-from vector has no promised content, so the clear that follows is what makes the next
  // call start empty.
  std::vector<IncomingText> taken = std::move(incoming_);
  incoming_.clear();
  return taken;
}

std::vector<std::string> Session::TakeLog() {
  std::vector<std::string> taken = std::move(log_);
  log_.clear();
  return taken;
}

}  // namespace besedka::irc
