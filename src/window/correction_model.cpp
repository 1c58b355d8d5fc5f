// The window "Найти и исправить": its steps, its jobs and its texts.
#include "window/correction_model.h"

#include <utility>

#include "base/file_system.h"
#include "base/line_store.h"
#include "text/cp1251.h"
#include "window/window_texts.h"

namespace besedka {
namespace {

namespace texts = window_texts;

std::string Utf8(std::string_view cp1251) { return Cp1251ToUtf8(cp1251); }

// A pending change as the list of changes shows it.
std::string Describe(const Correction& correction) {
  switch (correction.kind) {
    case CorrectionKind::kRemoveReply:
      return texts::Fill(correction.key_removed ? texts::kPendingRemoveLastReply
                                                : texts::kPendingRemoveReply,
                         {Utf8(correction.reply), Utf8(correction.key)});
    case CorrectionKind::kChangeReply:
      return texts::Fill(texts::kPendingChangeReply, {Utf8(correction.reply), Utf8(correction.key),
                                                      Utf8(correction.new_reply)});
    case CorrectionKind::kRemoveKey:
      if (correction.replies == 0) {
        return texts::Fill(texts::kPendingRemoveKeyWithoutReplies, {Utf8(correction.key)});
      }
      return texts::Fill(texts::kPendingRemoveKey,
                         {Utf8(correction.key), std::to_string(correction.replies)});
  }
  return {};
}

// The message for the changes that cannot be made again on the knowledge
// as it is now.
std::string NoLongerApply(const std::vector<Correction>& gone) {
  std::string message(texts::kNoLongerApply);
  for (const Correction& correction : gone) {
    message += '\n';
    message += Describe(correction);
  }
  return message;
}

bool IsTextProblem(CorrectionProblem problem) {
  return problem != CorrectionProblem::kNone && problem != CorrectionProblem::kNoSuchReply &&
         problem != CorrectionProblem::kReplyInKey;
}

}  // namespace

CorrectionModel::CorrectionModel(CorrectionView& view, FileSystemMaker make_files)
    : view_(view), make_files_(std::move(make_files)) {}

// --- Events --------------------------------------------------------------------

void CorrectionModel::OnOpen() {
  if (step_ != Step::kClosed) {
    view_.RaiseCorrection();
    return;
  }
  view_.OpenCorrection();
  step_ = Step::kLoading;
  status_.clear();
  SetStatus(std::string(texts::kLoadingKnowledge));
  controls_ = {};
  view_.EnableControls(controls_);
  // A load started before the window was last closed is still the one to
  // wait for: a view runs one job at a time.
  if (!load_job_) {
    load_job_ = MakeJob<Loaded>(
        [corrections = std::make_unique<KnowledgeCorrections>(make_files_())](
            BackgroundJob&) mutable {
          Loaded loaded;
          try {
            corrections->Load();
            loaded.corrections = std::move(corrections);
          } catch (const StoreError& error) {
            loaded.error = error.what();
          }
          return loaded;
        });
    view_.StartJob(load_job_);
  }
  view_.StartJobTicks(kJobTickMs);
}

void CorrectionModel::OnJobTick() {
  if (asking_) return;
  if (step_ == Step::kLoading && load_job_ && load_job_->Finished()) FinishLoading();
  if (step_ == Step::kReloading && load_job_ && load_job_->Finished()) FinishReloading();
  if (step_ == Step::kSaving && save_job_ && save_job_->Finished()) FinishSaving();
}

void CorrectionModel::OnSearchChanged(std::string_view text) {
  search_.assign(text);
  if (step_ != Step::kReady) return;
  selected_.reset();
  if (corrections_->ChangedSinceLoaded()) {
    StartReloading();
    return;
  }
  Refresh();
}

void CorrectionModel::OnSelectionChanged(std::optional<std::size_t> row) {
  if (step_ == Step::kClosed) return;
  selected_ = row && *row < rows_.size() ? row : std::nullopt;
  FollowSelection();
}

void CorrectionModel::OnRemoveReply() {
  if (step_ != Step::kReady || asking_) return;
  const std::optional<RowPlace> place = Selected();
  if (!place || !place->reply) return;
  const CorrectionCheck check =
      corrections_->RemoveReply(matches_.keys[place->key].line, *place->reply);
  if (!check.ok()) {
    Refuse(check);
    return;
  }
  Refresh();
  ShowPendingChanges();
}

void CorrectionModel::OnChangeReply() {
  if (step_ != Step::kReady || asking_) return;
  const std::optional<RowPlace> place = Selected();
  if (!place || !place->reply) return;
  const FoundKey& key = matches_.keys[place->key];
  const int line = key.line;
  const std::size_t reply = *place->reply;
  if (!key.replies[reply].correctable) {
    Refuse({CorrectionProblem::kReplyInKey, {}});
    return;
  }
  const std::string question = texts::Fill(texts::kChangeReplyQuestion, {Utf8(key.key)});
  std::string text = Utf8(key.replies[reply].written);
  for (;;) {
    asking_ = true;
    const std::optional<std::string> answer =
        view_.AskText(texts::kChangeReplyTitle, question, text);
    asking_ = false;
    if (!answer || step_ != Step::kReady) return;
    const CorrectionCheck check = corrections_->ChangeReply(line, reply, *answer);
    if (check.ok()) break;
    Refuse(check);
    if (!IsTextProblem(check.problem)) return;
    // Asked again with what was typed, to put right.
    text = *answer;
  }
  Refresh();
  ShowPendingChanges();
}

void CorrectionModel::OnRemoveKey() {
  if (step_ != Step::kReady || asking_) return;
  const std::optional<RowPlace> place = Selected();
  if (!place) return;
  const FoundKey& key = matches_.keys[place->key];
  const int line = key.line;
  asking_ = true;
  const bool yes = view_.AskYesNo(
      key.replies.empty()
          ? texts::Fill(texts::kRemoveKeyWithoutRepliesQuestion, {Utf8(key.key)})
          : texts::Fill(texts::kRemoveKeyQuestion,
                        {Utf8(key.key), std::to_string(key.replies.size())}));
  asking_ = false;
  if (!yes || step_ != Step::kReady) return;
  const CorrectionCheck check = corrections_->RemoveKey(line);
  if (!check.ok()) {
    Refuse(check);
    return;
  }
  Refresh();
  ShowPendingChanges();
}

void CorrectionModel::OnSave() {
  if (step_ != Step::kReady || asking_ || corrections_->Pending().empty()) return;
  StartSave();
}

void CorrectionModel::OnClose() {
  if (asking_) return;
  switch (step_) {
    case Step::kClosed:
      return;
    case Step::kSaving:
      // The save's outcome is the person's to see: the window stays.
      return;
    case Step::kReloading:
      // The changes not saved are with the job: the window stays until
      // they are back, to be asked about.
      return;
    case Step::kReady:
      if (!corrections_->Pending().empty()) {
        asking_ = true;
        const CloseChoice choice = view_.AskSaveOnClose(
            texts::Fill(texts::kUnsavedQuestion, {std::to_string(pending_.size())}));
        asking_ = false;
        if (choice == CloseChoice::kStay) return;
        if (choice == CloseChoice::kSave) {
          close_after_save_ = true;
          StartSave();
          return;
        }
      }
      break;
    case Step::kLoading:
    case Step::kNotLoaded:
      break;
  }
  Close();
}

// --- The jobs ----------------------------------------------------------------------

void CorrectionModel::FinishLoading() {
  const std::shared_ptr<ResultJob<Loaded>> job = std::move(load_job_);
  view_.StopJobTicks();
  std::optional<Loaded> loaded = job->TakeResult();
  if (!loaded || !loaded->corrections) {
    step_ = Step::kNotLoaded;
    SetStatus(texts::Fill(texts::kKnowledgeNotLoaded,
                          {loaded ? loaded->error : job->Failure().value_or("")}));
    FollowSelection();
    return;
  }
  corrections_ = std::move(loaded->corrections);
  step_ = Step::kReady;
  Refresh();
  ShowPendingChanges();
}

void CorrectionModel::StartReloading() {
  step_ = Step::kReloading;
  SetStatus(std::string(texts::kLoadingKnowledge));
  FollowSelection();
  // As in a save, the corrections go with the job and come back with it.
  load_job_ = MakeJob<Loaded>([corrections = std::move(corrections_)](BackgroundJob&) mutable {
    Loaded loaded;
    try {
      loaded.no_longer_apply = corrections->LoadAgain();
    } catch (const StoreError& error) {
      loaded.error = error.what();
    }
    loaded.corrections = std::move(corrections);
    return loaded;
  });
  view_.StartJob(load_job_);
  view_.StartJobTicks(kJobTickMs);
}

void CorrectionModel::FinishReloading() {
  const std::shared_ptr<ResultJob<Loaded>> job = std::move(load_job_);
  view_.StopJobTicks();
  std::optional<Loaded> loaded = job->TakeResult();
  if (!loaded || !loaded->corrections) {
    Lost(texts::Fill(texts::kKnowledgeNotLoaded, {job->Failure().value_or("")}));
    return;
  }
  corrections_ = std::move(loaded->corrections);
  step_ = Step::kReady;
  Refresh();
  ShowPendingChanges();
  // What could not be loaded is said, and what was is searched still; the
  // next keystroke tries again.
  if (!loaded->error.empty()) {
    SetStatus(texts::Fill(texts::kKnowledgeNotLoaded, {loaded->error}));
  } else if (!loaded->no_longer_apply.empty()) {
    Tell(NoLongerApply(loaded->no_longer_apply));
  }
}

void CorrectionModel::StartSave() {
  step_ = Step::kSaving;
  SetStatus(std::string(texts::kSaving));
  FollowSelection();
  // The corrections go with the job and come back with its result: while
  // it runs, the window's thread holds nothing the job changes.
  save_job_ = MakeJob<Saved>([corrections = std::move(corrections_)](BackgroundJob&) mutable {
    Saved saved;
    saved.result = corrections->Save();
    saved.corrections = std::move(corrections);
    return saved;
  });
  view_.StartJob(save_job_);
  view_.StartJobTicks(kJobTickMs);
}

void CorrectionModel::FinishSaving() {
  const std::shared_ptr<ResultJob<Saved>> job = std::move(save_job_);
  view_.StopJobTicks();
  const bool close_after = std::exchange(close_after_save_, false);
  std::optional<Saved> saved = job->TakeResult();
  if (!saved) {
    // Nothing could have been saved; the changes went with the job.
    const std::string failure = texts::Fill(texts::kSaveFailed, {job->Failure().value_or("")});
    Lost(failure);
    Tell(failure);
    return;
  }
  corrections_ = std::move(saved->corrections);
  step_ = Step::kReady;
  const CorrectionSaveResult& result = saved->result;
  Refresh();
  ShowPendingChanges();
  for (const KeptCopy& copy : result.kept_copies) {
    Tell(texts::Fill(texts::kKeptDamaged, {Cp1251ToUtf8(copy.file), Cp1251ToUtf8(copy.copy)}));
  }
  switch (result.status) {
    case CorrectionSaveResult::Status::kSaved:
      SetStatus(std::string(texts::kSaved));
      view_.KnowledgeCorrected();
      if (close_after) Close();
      return;
    case CorrectionSaveResult::Status::kChangedMeanwhile: {
      std::string message(texts::kChangedMeanwhile);
      if (!result.no_longer_apply.empty()) {
        message += "\n\n";
        message += NoLongerApply(result.no_longer_apply);
      }
      Tell(message);
      return;
    }
    case CorrectionSaveResult::Status::kFailed:
      Tell(texts::Fill(texts::kSaveFailed, {result.error}));
      return;
  }
}

void CorrectionModel::Lost(const std::string& status) {
  step_ = Step::kNotLoaded;
  matches_ = {};
  rows_.clear();
  places_.clear();
  selected_.reset();
  view_.ShowMatches(rows_, selected_);
  pending_.clear();
  view_.ShowPending(pending_);
  SetStatus(status);
  FollowSelection();
}

void CorrectionModel::Close() {
  step_ = Step::kClosed;
  corrections_.reset();
  search_.clear();
  matches_ = {};
  rows_.clear();
  places_.clear();
  selected_.reset();
  pending_.clear();
  status_.clear();
  controls_ = {};
  view_.StopJobTicks();
  view_.CloseCorrection();
}

// --- What the window shows ------------------------------------------------------

void CorrectionModel::Refresh() {
  matches_ = {};
  if (search_.empty()) {
    SetStatus(std::string(texts::kSearchHint));
  } else if (const std::string missing = Cp1251Problem(search_); !missing.empty()) {
    SetStatus(texts::Fill(texts::kSearchCannotHold, {missing}));
  } else {
    matches_ = corrections_->Find(Utf8ToCp1251(search_), kMostKeysShown);
    const std::size_t shown = matches_.keys.size();
    if (shown == 0) {
      SetStatus(texts::Fill(texts::kFoundNothing, {search_}));
    } else if (matches_.more == 0) {
      SetStatus(texts::Fill(texts::kFoundKeys, {std::to_string(shown)}));
    } else {
      SetStatus(texts::Fill(texts::kFoundKeysAndMore,
                            {std::to_string(shown + matches_.more), std::to_string(shown)}));
    }
  }
  rows_.clear();
  places_.clear();
  for (std::size_t k = 0; k < matches_.keys.size(); ++k) {
    const FoundKey& key = matches_.keys[k];
    rows_.push_back({CorrectionRow::Kind::kKey,
                     texts::Fill(key.replies.empty() ? texts::kKeyWithoutReplies : texts::kKeyRow,
                                 {Utf8(key.key)}),
                     key.holds_text});
    places_.push_back({k, std::nullopt});
    for (std::size_t r = 0; r < key.replies.size(); ++r) {
      const FoundReply& reply = key.replies[r];
      rows_.push_back({CorrectionRow::Kind::kReply,
                       texts::Fill(texts::kReplyRow, {Utf8(reply.text)}), reply.holds_text});
      places_.push_back({k, r});
    }
  }
  // After a change the selection stays where it was, on the row that took
  // the changed one's place.
  if (selected_ && *selected_ >= rows_.size()) {
    selected_ = rows_.empty() ? std::nullopt : std::optional<std::size_t>(rows_.size() - 1);
  }
  view_.ShowMatches(rows_, selected_);
  FollowSelection();
}

void CorrectionModel::ShowPendingChanges() {
  pending_.clear();
  if (corrections_) {
    for (const Correction& correction : corrections_->Pending()) {
      pending_.push_back(Describe(correction));
    }
  }
  view_.ShowPending(pending_);
  FollowSelection();
}

void CorrectionModel::FollowSelection() {
  CorrectionControls controls;
  if (step_ == Step::kReady) {
    controls.search = true;
    controls.matches = true;
    if (const std::optional<RowPlace> place = Selected()) {
      controls.remove_key = true;
      if (place->reply) {
        const bool correctable = matches_.keys[place->key].replies[*place->reply].correctable;
        controls.remove_reply = correctable;
        controls.change_reply = correctable;
      }
    }
    controls.save = !corrections_->Pending().empty();
  } else if (step_ == Step::kReloading) {
    // Typing goes on while the knowledge is loaded again.
    controls.search = true;
  }
  if (controls == controls_) return;
  controls_ = controls;
  view_.EnableControls(controls_);
}

std::optional<CorrectionModel::RowPlace> CorrectionModel::Selected() const {
  if (!selected_ || *selected_ >= places_.size()) return std::nullopt;
  return places_[*selected_];
}

void CorrectionModel::Refuse(const CorrectionCheck& check) {
  switch (check.problem) {
    case CorrectionProblem::kNone:
      return;
    case CorrectionProblem::kNoSuchReply:
      Tell(texts::kReplyGone);
      return;
    case CorrectionProblem::kReplyInKey:
      Tell(texts::kReplyInKey);
      return;
    case CorrectionProblem::kEmpty:
      Tell(texts::kReplyEmpty);
      return;
    case CorrectionProblem::kSeparator:
      Tell(texts::kReplySeparator);
      return;
    case CorrectionProblem::kLineBreak:
      Tell(texts::kReplyLineBreak);
      return;
    case CorrectionProblem::kControl:
      Tell(texts::Fill(texts::kReplyControl, {check.characters}));
      return;
    case CorrectionProblem::kNotInCodePage:
      Tell(texts::Fill(texts::kReplyNotInCodePage, {check.characters}));
      return;
  }
}

void CorrectionModel::SetStatus(std::string text) {
  if (text == status_) return;
  status_ = std::move(text);
  view_.SetCorrectionStatus(status_);
}

void CorrectionModel::Tell(std::string_view text) {
  asking_ = true;
  view_.ShowMessage(text);
  asking_ = false;
}

}  // namespace besedka
