// A base folder's first start: the starter phrase base, made as the window's
// launcher makes it, by the besedka-starter-base installed beside the program.
#pragma once

#include <filesystem>
#include <string>

namespace besedka {

// Runs besedka-starter-base for folder when folder holds no Base; false,
// with what went wrong in problem, when it could not make one.
bool GiveStarterBase(const std::filesystem::path& folder, std::string& problem);

}  // namespace besedka
