// Opening and closing a base kept with the journal.
#include "base/journaled_base.h"

#include <utility>

namespace besedka {
namespace {

class OwningJournaledFileSystem : public JournaledFileSystem {
 public:
  // The base class takes its reference from *disk before the pointer is moved; the move changes
  // the owner, not the object's address, so the reference stays good.
  explicit OwningJournaledFileSystem(std::unique_ptr<FileSystem> disk)
      : JournaledFileSystem(*disk), disk_(std::move(disk)) {}

 private:
  std::unique_ptr<FileSystem> disk_;
};

}  // namespace

JournaledBase::JournaledBase(std::unique_ptr<FileSystem> disk, bool background)
    : disk_(std::move(disk)), journal_(*disk_) {
  // Folded before the background folder exists, so opened_ tells of the journal left behind.
  opened_ = journal_.Fold();
  if (background) FoldInBackground();
}

void JournaledBase::FoldInBackground() {
  if (!folder_ && !closed_) folder_ = std::make_unique<JournalFolder>(journal_);
}

JournaledBase::~JournaledBase() {
  if (!closed_) Close();
}

FoldOutcome JournaledBase::Close() {
  // The folder goes first, so the last fold follows its work; closed_ then keeps FoldInBackground
  // from starting another.
  folder_.reset();
  closed_ = true;
  return journal_.Fold();
}

std::unique_ptr<FileSystem> MakeJournaledFileSystem(std::unique_ptr<FileSystem> disk) {
  return std::make_unique<OwningJournaledFileSystem>(std::move(disk));
}

}  // namespace besedka
