// The standard streams and the command line of the terminal programs, as
// UTF-8 text on every system.
#pragma once

#include <string>
#include <vector>

namespace besedka {

// Makes std::cin, std::cout and std::cerr carry UTF-8 text. On Windows a
// console is read with ReadConsoleW and written with WriteConsoleW, so that
// Cyrillic shows whatever the console's code page, while pipes and files get
// the bytes unchanged, no CR added to or taken from a line end; elsewhere the
// streams do so already. Call it once, first thing in main.
void SetUpStandardStreams();

// The words of the command line after the program's name, UTF-8 (on Windows
// taken from the wide command line, whatever the code page).
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Whether standard output is a terminal that shows the ANSI escapes of colour
// and clearing. On Windows the console is asked to take them, which consoles
// since Windows 10 do.
bool StandardOutputTakesColour();

// Whether standard error is a terminal (a console on Windows), where a long
// command may show its progress.
bool StandardErrorIsTerminal();

}  // namespace besedka
