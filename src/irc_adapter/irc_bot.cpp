// What people said, forwarded; the replies, handed to the session.
#include "irc_adapter/irc_bot.h"

#include <vector>

namespace besedka::irc {

// The log prefix reads label_, since the parameter label has been moved from. Members are
// initialised in the order the class declares them, so label_ must stay declared before client_.
IrcBot::IrcBot(ChatService& service, std::string label, ConnectionSettings connection,
               SessionSettings session, ServiceLog log, WallClock clock,
               IrcClient::Connector connector)
    : service_(service),
      label_(std::move(label)),
      clock_(std::move(clock)),
      client_(std::move(connection), std::move(session),
              [log = std::move(log), prefix = "IRC " + label_ + ": "](std::string_view line) {
                log(prefix + std::string(line));
              },
              std::move(connector)) {}

// Polls once and passes all texts on as one batch in the order they came, under one clock reading;
// with nothing said, the service is not called.
void IrcBot::Receive(std::chrono::milliseconds wait) {
  std::vector<IncomingMessage> messages;
  for (IncomingText& text : client_.Poll(wait)) {
    IncomingMessage message;
    message.network = label_;
    message.chat_kind = text.channel.empty() ? ChatKind::kPrivate : ChatKind::kGroup;
    message.has_text = true;
    message.text = std::move(text.text);
    message.channel = std::move(text.channel);
    message.nick = std::move(text.nick);
    message.account = std::move(text.account);
    messages.push_back(std::move(message));
  }
  if (!messages.empty()) service_.TakeUpdates(messages, clock_());
}

// One reply is under way at a time. It counts as sent when the session has no paced lines left, so
// a reply cut into several pieces is reported after its last piece was taken, and the service is
// then saved.
void IrcBot::SendDue(ServiceTime now) {
  if (in_flight_ && client_.session().WaitingLines() == 0) {
    service_.ReplySent(*in_flight_);
    in_flight_.reset();
    service_.Save();
  }
  if (in_flight_) return;
  const std::vector<OutgoingReply> due = service_.DueReplies(now, label_);
  if (due.empty()) return;
  // Kicked, it cannot speak in the channel until it joins again: the reply
  // waits, and those after it with it, in their order.
  if (!due.front().channel.empty() && client_.session().Rejoining(due.front().channel)) {
    // in_flight_ stays empty, so a later call asks the service for due replies again.
    service_.ReplyFailed(due.front().id);
    return;
  }
  IncomingText to;
  to.channel = due.front().channel;
  to.nick = due.front().nick;
  client_.Reply(to, due.front().text);
  // The id is kept to report this reply once its lines are gone; until then no other is fetched.
  in_flight_ = due.front().id;
}

}  // namespace besedka::irc
