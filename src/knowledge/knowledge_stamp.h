// Whether the knowledge changed since it was loaded, told cheaply (sizes
// and times, no reading), whoever changed it: a turn of the chat, the
// teaching window, besedka-base.
#pragma once

#include <optional>

#include "base/file_system.h"

namespace besedka {

// The stamps of the files the knowledge is made of. Equal stamps: nothing
// changed, as far as the system tells.
struct KnowledgeStamp {
  std::optional<FileStamp> words;  // Base\Words.Dat; nothing while it is missing
  friend bool operator==(const KnowledgeStamp&, const KnowledgeStamp&) = default;
};

KnowledgeStamp StampKnowledge(FileSystem& files);

}  // namespace besedka
