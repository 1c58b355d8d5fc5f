// Drawing a random line of a loaded list.
#include "engine/phrase_base_store.h"
#include "engine/random_source.h"
#include "engine/stages.h"

namespace besedka {

std::string RandomLine(const PhraseBaseStore& store, RandomSource& random) {
  return store.Get(random.Draw(store.Count()));
}

}  // namespace besedka
