// besedka-term: the chat companion on a text terminal, working on the phrase
// base in the current folder.
#include "app/memory_reuse.h"
#include "cli/console.h"
#include "cli/terminal_program.h"

int main(int argc, char** argv) {
  besedka::SetUpStandardStreams();
  besedka::KeepFreedMemoryForReuse();
  return besedka::RunTerminalProgram(besedka::CommandLineArguments(argc, argv));
}
