// What the correction model asks of a window: the window "Найти и
// исправить" with its search field, its list of keys and replies, the
// changes waiting to be saved and its buttons, the questions, and a thread
// for its jobs.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "window/background_job.h"

namespace besedka {

// A line of the list of matches: a key, or one of the replies under it.
struct CorrectionRow {
  enum class Kind { kKey, kReply };
  Kind kind = Kind::kKey;
  std::string text;         // as the row shows it ("Ключ: КАК ДЕЛА?", "    Хорошо.")
  bool holds_text = false;  // the searched text is in it: the row is marked (bold)
  friend bool operator==(const CorrectionRow&, const CorrectionRow&) = default;
};

// Which controls can be used; the others are greyed out. "Закрыть" always
// can.
struct CorrectionControls {
  bool search = false;        // the search field
  bool matches = false;       // the list of matches
  bool remove_reply = false;  // "Удалить ответ"
  bool change_reply = false;  // "Изменить ответ..."
  bool remove_key = false;    // "Удалить ключ..."
  bool save = false;          // "Сохранить"
  friend bool operator==(const CorrectionControls&, const CorrectionControls&) = default;
};

// What the person chose when closing with changes not saved.
enum class CloseChoice { kSave, kDiscard, kStay };

// Every text is UTF-8, as window_texts.h gives them; a view converts it for
// its toolkit. Every call is made on the thread of the window's events.
// The window is the view's to draw, with the captions and accessible names
// of window_texts.h; it does not keep the person from the chat. Its events
// go to the model: every change of the search field's text
// (OnSearchChanged), of the selected row (OnSelectionChanged), the buttons,
// and Escape or the close button (OnClose).
class CorrectionView : public JobHost {
 public:
  // Opens the window: an empty search field with the keyboard focus, empty
  // lists.
  virtual void OpenCorrection() = 0;
  // Brings the open window forward as it is.
  virtual void RaiseCorrection() = 0;
  // Closes the window.
  virtual void CloseCorrection() = 0;
  // The line under the list: what was found, the loading, the save.
  virtual void SetCorrectionStatus(std::string_view text) = 0;
  // Replaces the list of matches, selecting row selected when there is one
  // (without calling OnSelectionChanged: the model knows).
  virtual void ShowMatches(const std::vector<CorrectionRow>& rows,
                           std::optional<std::size_t> selected) = 0;
  // Replaces the list of changes waiting to be saved.
  virtual void ShowPending(const std::vector<std::string>& changes) = 0;
  virtual void EnableControls(const CorrectionControls& controls) = 0;

  // The questions, each in a box of its own; each returns once answered,
  // the events going on meanwhile.
  //
  // Asks for a text, in a field that starts with text selected ("ОК",
  // "Отмена"); nothing when the person cancelled (Escape).
  virtual std::optional<std::string> AskText(std::string_view title, std::string_view question,
                                             std::string_view text) = 0;
  // "Да", "Нет"; true for yes.
  virtual bool AskYesNo(std::string_view question) = 0;
  // "Сохранить", "Не сохранять", "Отмена" (kStay, also for Escape).
  virtual CloseChoice AskSaveOnClose(std::string_view question) = 0;
  virtual void ShowMessage(std::string_view text) = 0;

  // A save has written the knowledge file: the main window's count of
  // learned phrases is to be shown anew.
  virtual void KnowledgeCorrected() {}
};

}  // namespace besedka
