// The one loop of the service: it drives every messenger's adapter in turn
// (Telegram, each IRC network) over the one ChatService, lets the silence
// pass, and has each adapter send what is due to it. The adapters only
// receive, forward and send.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <vector>

#include "service/chat_service.h"

namespace besedka {

// The wall clock, which tests replace.
using WallClock = std::function<ServiceTime()>;
ServiceTime SystemWallClock();

// One messenger's adapter, as the loop drives it.
class ChatNetwork {
 public:
  virtual ~ChatNetwork() = default;
  // Waits at most wait for what people wrote, and hands it to the service.
  virtual void Receive(std::chrono::milliseconds wait) = 0;
  // Sends what the service has due for this network.
  virtual void SendDue(ServiceTime now) = 0;
  // It cannot go on (Telegram refused the token): the service ends.
  virtual bool Failed() const { return false; }
};

// Serves until stop becomes true or a network fails; then saves what was
// taken. Each round gives every network step to receive in. Returns 0, or 1
// when a network failed, which also sets stop.
int RunServiceLoop(ChatService& service, const std::vector<ChatNetwork*>& networks,
                   std::atomic<bool>& stop, const WallClock& clock,
                   std::chrono::milliseconds step = std::chrono::milliseconds(50));

}  // namespace besedka
