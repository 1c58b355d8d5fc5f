// Whether the knowledge changed since it was loaded, told cheaply (sizes
// and times, no reading), whoever changed it: a turn of the chat, the
// teaching window, besedka-base.
#pragma once

#include "base/file_system.h"

namespace besedka {

// The stamps of the files the knowledge is made of. Equal stamps: nothing
// changed, as far as the system tells; a file missing both times (or one the
// system tells nothing of) counts as unchanged.
struct KnowledgeStamp {
  FileStamp words;  // Base\Words.Dat
  friend bool operator==(const KnowledgeStamp& a, const KnowledgeStamp& b) {
    return a.words.known == b.words.known && (!a.words.known || a.words == b.words);
  }
};

KnowledgeStamp StampKnowledge(FileSystem& files);

}  // namespace besedka
