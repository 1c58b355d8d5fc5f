// The knowledge's stamp.
#include "knowledge/knowledge_stamp.h"

#include "base/base_files.h"

namespace besedka {

KnowledgeStamp StampKnowledge(FileSystem& files) {
  return KnowledgeStamp{files.StampOf(kWordsFile)};
}

}  // namespace besedka
