// Receive, tick, send; round after round.
#include "service/service_loop.h"

#include <algorithm>

namespace besedka {
namespace {

// Drives the networks in rounds: all receive, the service ticks if a second has passed, then all
// send. Waits add up, so three networks at 50 ms can take 150 ms a round.
constexpr std::chrono::seconds kTickEvery{1};

}  // namespace

ServiceTime SystemWallClock() {
  return std::chrono::duration_cast<ServiceTime>(
      std::chrono::system_clock::now().time_since_epoch());
}

int RunServiceLoop(ChatService& service, const std::vector<ChatNetwork*>& networks,
                   std::atomic<bool>& stop, const WallClock& clock,
                   std::chrono::milliseconds step) {
  ServiceTime last_tick = clock();
  bool failed = false;
  while (!stop.load() && !failed) {
    for (ChatNetwork* network : networks) network->Receive(step);
    const ServiceTime now = clock();
    // Missed ticks are not made up: a round of 3 s brings one Tick.
    if (now - last_tick >= kTickEvery) {
      service.Tick(now);
      last_tick = now;
    }
    for (ChatNetwork* network : networks) network->SendDue(now);
    failed = std::ranges::any_of(networks, [](const ChatNetwork* n) { return n->Failed(); });
  }
  if (failed) stop = true;
  service.Save();
  return failed ? 1 : 0;
}

}  // namespace besedka
