// The names of the phrase base files, exactly as the engine passes them to the
// line stores (and so as error messages show them).
#pragma once

#include <array>
#include <string_view>

namespace besedka {

inline constexpr std::string_view kWordsFile = "Base\\Words.Dat";
// The spelling used by window creation and by "Выход"; the same file, names
// ignore case, but messages show it as spelt.
inline constexpr std::string_view kWordsFileAtStartAndExit = "Base\\Words.dat";
inline constexpr std::string_view kQuestionListFile = "Base\\W1.Dat";
inline constexpr std::string_view kStatementListFile = "Base\\W2.Dat";
inline constexpr std::string_view kPauseFile = "Base\\Pause.Dat";
inline constexpr std::string_view kRepeatFile = "Base\\Povtor.Dat";
inline constexpr std::string_view kLongInputFile = "Base\\BigString.Dat";
inline constexpr std::string_view kAbuseFile = "Base\\X.Dat";
// The conversation log, which "Выход" appends to.
inline constexpr std::string_view kLogFile = "Base\\Log.Tovrel";

// Every file the program answers from, the knowledge file first; the log is
// none of them.
inline constexpr std::array<std::string_view, 7> kPhraseBaseFiles = {
    kWordsFile,   kQuestionListFile, kStatementListFile, kPauseFile,
    kRepeatFile,  kLongInputFile,    kAbuseFile,
};

}  // namespace besedka
