// The teaching window's steps, its jobs and its texts.
#include "window/teaching_model.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "base/file_system.h"
#include "text/cp1251.h"
#include "window/window_texts.h"

namespace besedka {
namespace {

namespace texts = window_texts;

static_assert(texts::kPassReasons.size() == static_cast<std::size_t>(PassReason::kCount),
              "a Russian text for every reason a message teaches nothing");

// The file's name without its folders, as the window names it.
std::string ShownName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Number(std::uint64_t n) { return std::to_string(n); }

// The reader's message for a file it could not use, in Russian. Its words
// are the reader's own ("line 12: the JSON ends before ..."); what is not
// known here is shown as it is.
std::string ReadProblem(const std::string& name, const std::string& error) {
  std::string_view detail = error;
  if (detail.starts_with(name + ": ")) detail.remove_prefix(name.size() + 2);
  std::string line;
  if (detail.starts_with("line ")) {
    const std::size_t colon = detail.find(": ");
    if (colon != std::string_view::npos) {
      line = std::string(detail.substr(5, colon - 5));
      detail.remove_prefix(colon + 2);
    }
  }
  const auto says = [detail](std::string_view words) {
    return detail.find(words) != std::string_view::npos;
  };
  if (says("so it is not text")) return texts::Fill(texts::kFileNotText, {name});
  if (says("ends before it is complete")) return texts::Fill(texts::kFileCutShort, {name, line});
  if (says("the JSON is broken")) return texts::Fill(texts::kFileBrokenJson, {name, line});
  if (says("not a Telegram Desktop export")) return texts::Fill(texts::kFileNotTelegram, {name});
  if (detail == "it cannot be read") return texts::Fill(texts::kFileUnreadable, {name});
  return texts::Fill(texts::kFileOtherProblem, {name, error});
}

// A file that holds no line of text: nothing to teach from, said plainly.
bool IsEmpty(const TeachingSource& source) {
  return source.messages == 0 && !source.NamesSpeakers();
}

std::string SourceLine(const TeachingSource& source) {
  if (IsEmpty(source)) return texts::Fill(texts::kSourceEmpty, {source.name});
  const std::string_view kind = texts::kSourceKinds[static_cast<std::size_t>(source.kind)];
  if (source.NamesSpeakers()) {
    return texts::Fill(texts::kSourceRead, {source.name, kind, Number(source.messages),
                                            Number(source.speakers.size())});
  }
  return texts::Fill(texts::kSourceReadLines, {source.name, kind, Number(source.messages)});
}

bool WroteSomething(const TeachResult& taught) {
  return taught.keys_added + taught.replies_added != 0;
}

// The summary under its first line, headline: what was read, whose answers
// were taught (when the files named people: whose is the one asked for,
// empty for everybody), and the figures.
std::string Summary(std::string_view headline, const std::vector<TeachingSource>& sources,
                    const std::optional<std::string>& whose, const TeachResult& taught) {
  std::string text(headline);
  text += '\n';
  for (const TeachingSource& source : sources) text += SourceLine(source) + '\n';
  if (whose) {
    text += whose->empty() ? std::string(texts::kTaughtEveryone)
                           : texts::Fill(texts::kTaughtWhose, {*whose});
    text += '\n';
  }
  for (const std::string& name : taught.speaker_not_named) {
    text += texts::Fill(texts::kSpeakerNotNamed, {name}) + '\n';
  }
  for (const std::string& name : taught.without_speaker) {
    text += texts::Fill(texts::kWithoutSpeaker, {name}) + '\n';
  }
  text += texts::Fill(texts::kPairsRead, {Number(taught.pairs_read)}) + '\n';
  text += texts::Fill(texts::kKeysAdded, {Number(taught.keys_added)}) + '\n';
  text += texts::Fill(texts::kRepliesAdded, {Number(taught.replies_added)}) + '\n';
  text += texts::Fill(texts::kRepliesKnown, {Number(taught.replies_known)}) + '\n';
  text += texts::Fill(texts::kKeysHidden, {Number(taught.keys_hidden)}) + '\n';
  std::uint64_t passed = 0;
  for (const std::uint64_t count : taught.passed_over) passed += count;
  text += texts::Fill(texts::kPassedOver, {Number(passed)});
  for (std::size_t i = 0; i < taught.passed_over.size(); ++i) {
    if (taught.passed_over[i] == 0) continue;
    text += '\n';
    text += texts::Fill(texts::kPassedOverReason,
                        {texts::kPassReasons[i], Number(taught.passed_over[i])});
  }
  return text;
}

struct Person {
  std::string name;  // as the chat shows it, else the Telegram id
  std::uint64_t messages = 0;
};

// The people the sources name, each once however many files name them, in
// order of their first file and message.
std::vector<Person> PeopleIn(const std::vector<TeachingSource>& sources) {
  std::vector<Person> people;
  for (const TeachingSource& source : sources) {
    for (const SourceSpeaker& speaker : source.speakers) {
      const std::string name = speaker.name.empty() ? speaker.id : speaker.name;
      bool known = false;
      for (Person& person : people) {
        if (SpeakerIs(speaker, person.name)) {
          person.messages += speaker.messages;
          known = true;
          break;
        }
      }
      if (!known) people.push_back({name, speaker.messages});
    }
  }
  return people;
}

}  // namespace

struct TeachingModel::ReadOutcome {
  RunStatus status = RunStatus::kDone;
  std::vector<TeachingSource> sources;
  std::string problem;  // kFailed: for the person, the file named
};

TeachingModel::TeachingModel(TeachingView& view, FileSystemMaker make_files, FileOpener open)
    : view_(view), make_files_(std::move(make_files)), open_(std::move(open)) {}

bool TeachingModel::Running() const {
  return step_ == Step::kReading || step_ == Step::kTeaching || step_ == Step::kCancelling;
}

// --- Events --------------------------------------------------------------------

void TeachingModel::OnFilesChosen(const std::vector<std::string>& paths) {
  if (paths.empty() || asking_) return;
  if (Running()) {
    asking_ = true;
    view_.ShowMessage(texts::kTeachingBusy);
    asking_ = false;
    return;
  }
  StartReading(paths);
}

void TeachingModel::OnFilesDropped(const std::vector<std::string>& paths) {
  if (paths.empty() || asking_) return;
  if (Running()) {
    OnFilesChosen(paths);
    return;
  }
  std::string question;
  if (paths.size() == 1) {
    question = texts::Fill(texts::kTeachDroppedFile, {ShownName(paths[0])});
  } else {
    std::string names;
    for (const std::string& path : paths) {
      names += names.empty() ? "«" : ", «";
      names += ShownName(path) + "»";
    }
    question = texts::Fill(texts::kTeachDroppedFiles, {names});
  }
  asking_ = true;
  const bool yes = view_.AskYesNo(question);
  asking_ = false;
  // A run may have started behind the question, from the menu.
  if (yes) OnFilesChosen(paths);
}

void TeachingModel::OnJobTick() {
  if (asking_) return;
  if (read_job_) {
    if (!read_job_->Finished()) {
      ShowProgress(read_job_->Progress());
      return;
    }
    const std::shared_ptr<ResultJob<ReadOutcome>> job = std::move(read_job_);
    FinishReading(*job);
  } else if (teach_job_) {
    if (!teach_job_->Finished()) {
      ShowProgress(teach_job_->Progress());
      return;
    }
    const std::shared_ptr<ResultJob<TeachResult>> job = std::move(teach_job_);
    FinishTeaching(*job);
  }
}

void TeachingModel::OnCancel() {
  if (step_ != Step::kReading && step_ != Step::kTeaching) return;
  step_ = Step::kCancelling;
  if (read_job_) read_job_->Cancel();
  if (teach_job_) teach_job_->Cancel();
  view_.SetCancelEnabled(false);
  SetStage(std::string(texts::kCancelling));
}

void TeachingModel::OnClose() {
  if (Running()) {
    OnCancel();
    return;
  }
  if (!window_open_) return;
  window_open_ = false;
  step_ = Step::kNone;
  view_.CloseTeaching();
}

// --- The steps ---------------------------------------------------------------------

void TeachingModel::StartReading(const std::vector<std::string>& paths) {
  step_ = Step::kReading;
  view_.EnableTeachFromFile(false);
  result_.clear();
  names_.clear();
  for (const std::string& path : paths) names_.push_back(ShownName(path));
  window_open_ = true;
  view_.OpenTeaching();
  stage_.clear();
  percent_ = 0;
  view_.SetCancelEnabled(true);
  SetStage(texts::Fill(texts::kReadingFile, {names_[0]}));
  SetProgress(0);

  read_job_ = MakeJob<ReadOutcome>([paths, names = names_, open = open_](BackgroundJob& job) {
    ReadOutcome outcome;
    // Every file is opened before any is read, so that one that cannot be
    // opened ends the run at once, and the progress counts all the bytes.
    std::vector<FileToTeach> files;
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      files.push_back(open(paths[i]));
      if (files.back().status != FileToTeach::Status::kOpened) {
        outcome.status = RunStatus::kFailed;
        outcome.problem = texts::Fill(files.back().status == FileToTeach::Status::kFolder
                                          ? texts::kFileIsFolder
                                          : texts::kFileCannotOpen,
                                      {names[i]});
        return outcome;
      }
      total += files.back().size;
    }
    std::uint64_t before = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
      const int step = static_cast<int>(i);
      job.Report({step, before, total});
      RunControl control;
      control.cancel = &job.CancelFlag();
      control.on_progress = [&job, step, before, total](const Progress& progress) {
        job.Report({step, before + progress.done, total});
      };
      ReadResult read = ReadSource(*files[i].content, names[i], files[i].size, control);
      if (read.status != RunStatus::kDone) {
        outcome.status = read.status;
        if (read.status == RunStatus::kFailed) outcome.problem = ReadProblem(names[i], read.error);
        outcome.sources.clear();
        return outcome;
      }
      outcome.sources.push_back(std::move(read.source));
      files[i].content.reset();
      before += files[i].size;
    }
    return outcome;
  });
  view_.StartJob(read_job_);
  view_.StartJobTicks(kJobTickMs);
}

void TeachingModel::FinishReading(ResultJob<ReadOutcome>& job) {
  std::optional<ReadOutcome> outcome = job.TakeResult();
  if (!outcome) {
    End(texts::Fill(texts::kTaughtNothing, {job.Failure().value_or("")}));
    return;
  }
  if (step_ == Step::kCancelling || outcome->status == RunStatus::kCancelled) {
    End(std::string(texts::kTeachingCancelled));
    return;
  }
  if (outcome->status == RunStatus::kFailed) {
    End(texts::Fill(texts::kTaughtNothing, {outcome->problem}));
    return;
  }
  view_.StopJobTicks();
  if (std::all_of(outcome->sources.begin(), outcome->sources.end(), IsEmpty)) {
    std::string empty;
    for (const TeachingSource& source : outcome->sources) {
      if (!empty.empty()) empty += '\n';
      empty += SourceLine(source);
    }
    End(texts::Fill(texts::kTaughtNothing, {empty}));
    return;
  }
  auto sources = std::make_shared<const std::vector<TeachingSource>>(std::move(outcome->sources));
  whose_.reset();
  std::string speaker;
  if (!AskSpeaker(*sources, speaker)) {
    End(std::string(texts::kTeachingCancelled));
    return;
  }
  // "Отмена" may have come while the question was open.
  if (step_ == Step::kCancelling) {
    End(std::string(texts::kTeachingCancelled));
    return;
  }
  StartTeaching(std::move(sources), std::move(speaker));
}

bool TeachingModel::AskSpeaker(const std::vector<TeachingSource>& sources,
                               std::string& speaker) {
  const std::vector<Person> people = PeopleIn(sources);
  if (people.empty()) return true;
  // "всех" first, chosen at first: what most people want.
  std::vector<std::string> choices{std::string(texts::kEveryone)};
  for (const Person& person : people) {
    choices.push_back(texts::Fill(texts::kSpeakerChoice, {person.name, Number(person.messages)}));
  }
  asking_ = true;
  const std::optional<std::size_t> chosen = view_.AskChoice(
      texts::kSpeakerTitle,
      sources.size() == 1 ? texts::kSpeakerQuestionOneFile : texts::kSpeakerQuestion, choices);
  asking_ = false;
  if (!chosen || *chosen >= choices.size()) return false;
  if (*chosen > 0) speaker = people[*chosen - 1].name;
  whose_ = speaker;
  return true;
}

void TeachingModel::StartTeaching(std::shared_ptr<const std::vector<TeachingSource>> sources,
                                  std::string speaker) {
  step_ = Step::kTeaching;
  SetStage(std::string(texts::kTeachingStage));
  SetProgress(0);
  sources_ = sources;
  teach_job_ = MakeJob<TeachResult>(
      [sources = std::move(sources), files = std::shared_ptr<FileSystem>(make_files_()),
       speaker = std::move(speaker)](BackgroundJob& job) {
        TeachOptions options;
        options.speaker = speaker;
        RunControl control;
        control.cancel = &job.CancelFlag();
        control.on_progress = [&job](const Progress& progress) {
          job.Report({0, progress.done, progress.total});
        };
        return Teach(*files, *sources, options, control);
      });
  view_.StartJob(teach_job_);
  view_.StartJobTicks(kJobTickMs);
}

void TeachingModel::FinishTeaching(ResultJob<TeachResult>& job) {
  std::optional<TeachResult> taught = job.TakeResult();
  // The knowledge file found cut and kept, first.
  std::string kept;
  if (taught) {
    for (const KeptCopy& copy : taught->kept_copies) {
      kept += texts::Fill(texts::kKeptDamaged, {Cp1251ToUtf8(copy.file), Cp1251ToUtf8(copy.copy)}) +
              '\n';
    }
  }
  if (!taught) {
    End(texts::Fill(texts::kTaughtNothing, {job.Failure().value_or("")}));
  } else if (taught->status == RunStatus::kCancelled) {
    End(kept + std::string(texts::kTeachingCancelled));
  } else if (taught->status == RunStatus::kFailed) {
    End(kept + texts::Fill(texts::kTaughtNothing, {taught->error}));
  } else if (step_ == Step::kCancelling) {
    // The cancel came once the save had begun: what was saved is said, or
    // that nothing was, there being nothing new.
    if (WroteSomething(*taught)) {
      End(kept + Summary(texts::kCancelTooLate, *sources_, whose_, *taught));
      view_.KnowledgeTaught();
    } else {
      End(kept + std::string(texts::kTeachingCancelled));
    }
  } else if (WroteSomething(*taught)) {
    End(kept + Summary(texts::kTaught, *sources_, whose_, *taught));
    view_.KnowledgeTaught();
  } else {
    End(kept + Summary(texts::kTaughtNothingNew, *sources_, whose_, *taught));
  }
  sources_.reset();
}

// --- What the window shows ------------------------------------------------------

void TeachingModel::ShowProgress(const JobProgress& progress) {
  if (step_ == Step::kCancelling) return;
  if (step_ == Step::kReading && progress.step >= 0 &&
      static_cast<std::size_t>(progress.step) < names_.size()) {
    const std::string& name = names_[static_cast<std::size_t>(progress.step)];
    SetStage(names_.size() == 1
                 ? texts::Fill(texts::kReadingFile, {name})
                 : texts::Fill(texts::kReadingFileOf, {name, Number(progress.step + 1),
                                                       Number(names_.size())}));
  }
  SetProgress(progress.total == 0
                  ? kProgressUnknown
                  : static_cast<int>(std::min<std::uint64_t>(progress.done, progress.total) *
                                     100 / progress.total));
}

void TeachingModel::SetStage(std::string text) {
  if (text == stage_) return;
  stage_ = std::move(text);
  view_.SetTeachingStage(stage_);
}

void TeachingModel::SetProgress(int percent) {
  if (percent == percent_) return;
  percent_ = percent;
  view_.SetTeachingProgress(percent_);
}

void TeachingModel::End(std::string text) {
  step_ = Step::kEnded;
  view_.EnableTeachFromFile(true);
  read_job_.reset();
  teach_job_.reset();
  view_.StopJobTicks();
  view_.SetCancelEnabled(false);
  result_ = std::move(text);
  view_.ShowTeachingResult(result_);
}

}  // namespace besedka
