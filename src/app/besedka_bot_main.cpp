// besedka-bot: the chat service in Telegram.
#include <string>
#include <vector>

#include "app/memory_reuse.h"
#include "bot/bot_program.h"

int main(int argc, char** argv) {
  besedka::KeepFreedMemoryForReuse();
  return besedka::RunBotProgram(std::vector<std::string>(argv + 1, argv + argc));
}
