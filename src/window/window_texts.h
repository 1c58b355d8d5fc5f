// The texts the window shows, the same in every window, in UTF-8: each view
// turns them into its toolkit's strings.
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "log/conversation_log.h"

namespace besedka::window_texts {

inline constexpr std::string_view kCaption = "Разработчик: Бравтуш. v1.20";
inline constexpr std::string_view kSystemMenu = "Система";
inline constexpr std::string_view kNewDialogue = "Новый диалог";
inline constexpr std::string_view kExit = "Выход";
inline constexpr std::string_view kSay = "Сказать";

// The status bar's texts.
inline constexpr std::string_view kLoading = "Идёт загрузка подождите...";
inline constexpr std::string_view kLoaded = "Загрузка окончена";
inline constexpr std::string_view kLearnedCountLabel = besedka::kLearnedCountLabel;
// A file of the phrase base was found cut and kept before it was saved over:
// the file, then the copy.
inline constexpr std::string_view kKeptDamaged =
    "Файл {} был обрезан; прежде чем записать его, он сохранён как был: {}";

// The journal of learning turns was found damaged part way and kept aside:
// the turns before the damage went into the files. The journal, then the
// copy.
inline constexpr std::string_view kJournalKeptDamaged =
    "Журнал обучения {} повреждён; ходы до повреждения записаны в базу, а журнал сохранён как "
    "был: {}";

// What screen readers say of a control: its name and its description.
struct AccessibleText {
  std::string_view name;
  std::string_view description;
};

inline constexpr AccessibleText kChatViewAccessible{
    "Разговор", "Ваши фразы чёрным и ответы программы красным, новые внизу"};
inline constexpr AccessibleText kInputLineAccessible{
    "Ваша фраза",
    "Фраза для программы, до 255 знаков; её говорят кнопкой «Сказать» или клавишей Insert"};
inline constexpr AccessibleText kSayButtonAccessible{
    "Сказать", "Сказать программе фразу из строки ввода; то же делает клавиша Insert"};

// text with each "{}" replaced by the next of values, in order.
inline std::string Fill(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string filled;
  const std::string_view* value = values.begin();
  for (;;) {
    const std::size_t gap = text.find("{}");
    if (gap == std::string_view::npos || value == values.end()) break;
    filled.append(text.substr(0, gap)).append(*value++);
    text.remove_prefix(gap + 2);
  }
  return filled.append(text);
}

// The buttons of the questions of both windows.
inline constexpr std::string_view kYes = "&Да";
inline constexpr std::string_view kNo = "&Нет";
inline constexpr std::string_view kOk = "ОК";
inline constexpr std::string_view kCancel = "Отмена";

// --- The menu "Знания" ---------------------------------------------------------
// Captions carry their accelerator letter after "&", as both Qt and Windows
// mark it; the menu "Система" stays as it was.

inline constexpr std::string_view kKnowledgeMenu = "&Знания";
inline constexpr std::string_view kTeachFromFile = "&Научить из файла...";
inline constexpr std::string_view kFindAndCorrect = "Найти и &исправить...";

// --- Teaching from files ---------------------------------------------------------

// The file dialog's title and filters: each a name and its patterns,
// separated by blanks ("*" is every file); the first is chosen at first.
inline constexpr std::string_view kTeachingFileDialogTitle = "Научить из файла";
struct FileFilter {
  std::string_view name;
  std::string_view patterns;
};
inline constexpr std::array<FileFilter, 4> kTeachingFileFilters{{
    {"Выгрузки чатов", "*.json *.txt *.zip"},
    {"Текст", "*.txt *.rtf"},
    {"Журналы разговоров", "*.Tovrel"},
    {"Все файлы", "*"},
}};

// A file dropped onto the window is taught from only after this question.
inline constexpr std::string_view kTeachDroppedFile = "Научить из файла «{}»?";
inline constexpr std::string_view kTeachDroppedFiles = "Научить из файлов {}?";
inline constexpr std::string_view kTeachingBusy =
    "Обучение уже идёт. Дождитесь его конца или отмените его.";

// The teaching window.
inline constexpr std::string_view kTeachingTitle = "Обучение из файла";
inline constexpr std::string_view kTeachingCancel = "Отмена";
inline constexpr std::string_view kTeachingClose = "&Закрыть";
inline constexpr std::string_view kReadingFile = "Чтение файла «{}»...";
inline constexpr std::string_view kReadingFileOf = "Чтение файла «{}» ({} из {})...";
inline constexpr std::string_view kTeachingStage = "Обучение...";
inline constexpr std::string_view kCancelling = "Отмена...";

// Whom to teach from, when the files name people.
inline constexpr std::string_view kSpeakerTitle = "Чьи ответы выучить?";
inline constexpr std::string_view kSpeakerQuestion =
    "В файлах пишут разные люди. Выучить ответы только одного из них, чтобы программа "
    "отвечала, как он, или ответы всех?";
inline constexpr std::string_view kSpeakerQuestionOneFile =
    "В файле пишут разные люди. Выучить ответы только одного из них, чтобы программа "
    "отвечала, как он, или ответы всех?";
inline constexpr std::string_view kSpeakerChoice = "{} (сообщений: {})";
inline constexpr std::string_view kEveryone = "всех";
inline constexpr std::string_view kSpeakerTeach = "&Учить";

// The end of a run.
inline constexpr std::string_view kTaughtNothingNew = "Ничего нового: знания не изменились.";
inline constexpr std::string_view kTaught = "Обучение окончено, знания сохранены.";
inline constexpr std::string_view kTeachingCancelled = "Обучение отменено: ничего не записано.";
inline constexpr std::string_view kCancelTooLate =
    "Отмена пришла, когда знания уже сохранялись: выученное записано.";
inline constexpr std::string_view kTaughtWhose = "Выучены ответы: {}.";
inline constexpr std::string_view kTaughtEveryone = "Выучены ответы всех.";
inline constexpr std::string_view kSourceEmpty = "«{}» пуст: в нём нет ни строки текста.";
inline constexpr std::string_view kTaughtNothing = "Ничего не выучено и ничего не записано: {}";
inline constexpr std::string_view kSourceRead = "Прочитан «{}»: {}, сообщений: {}, людей: {}.";
inline constexpr std::string_view kSourceReadLines = "Прочитан «{}»: {}, строк: {}.";
inline constexpr std::string_view kSpeakerNotNamed =
    "«{}» не называет людей, поэтому выучен весь.";
inline constexpr std::string_view kWithoutSpeaker =
    "В «{}» нет никого с этим именем, из него ничего не выучено.";
inline constexpr std::string_view kPairsRead = "Пар «фраза — ответ» прочитано: {}";
inline constexpr std::string_view kKeysAdded = "Ключей добавлено: {}";
inline constexpr std::string_view kRepliesAdded = "Ответов добавлено: {}";
inline constexpr std::string_view kRepliesKnown = "Ответов уже известных: {}";
inline constexpr std::string_view kKeysHidden = "Ключей, скрытых ключом выше: {}";
inline constexpr std::string_view kPassedOver = "Пропущено: {}";
inline constexpr std::string_view kPassedOverReason = "  {}: {}";

// The kinds of file, in the order of SourceKind.
inline constexpr std::array<std::string_view, 4> kSourceKinds{
    "диалог", "журнал разговоров besedka", "выгрузка Telegram", "чат WhatsApp"};

// Why a message or a pair teaches nothing, in the order of PassReason.
inline constexpr std::array<std::string_view, 13> kPassReasons{
    "служебные сообщения и уведомления",
    "стикеры и вложения без текста",
    "удалённые сообщения",
    "пересланные сообщения",
    "ответы других людей",
    "пустые ответы, ответы из одной ссылки или знаков препинания",
    "ответы длиннее 255 знаков",
    "ответы на пустую фразу, ссылку или знаки препинания",
    "ответы на фразу, слишком короткую для ключа",
    "ответы на фразу длиннее 255 знаков",
    "ответы на фразу с латинскими буквами",
    "ответы на фразу со ссылкой",
    "ответы на фразу со знаком ^",
};

// What is wrong with a file to teach from: "«{}»" is its name.
inline constexpr std::string_view kFileCannotOpen =
    "«{}» не открывается. Есть ли такой файл, и можно ли его читать?";
inline constexpr std::string_view kFileIsFolder = "«{}» — это папка, а не файл.";
inline constexpr std::string_view kFileNotText =
    "«{}» — не текст (картинка, архив или программа?).";
inline constexpr std::string_view kFileCutShort =
    "«{}» обрывается на строке {}, не дойдя до конца: выгрузка обрезана?";
inline constexpr std::string_view kFileBrokenJson = "«{}»: на строке {} испорчен JSON.";
inline constexpr std::string_view kFileNotTelegram =
    "«{}» — JSON, но не выгрузка Telegram Desktop: в нём нет списка сообщений чата "
    "(«messages») или списка чатов («chats»).";
inline constexpr std::string_view kFileUnreadable = "«{}» не читается до конца.";
inline constexpr std::string_view kFileOtherProblem = "«{}»: {}";

inline constexpr AccessibleText kTeachingStageAccessible{
    "Что сейчас делается", "Какой файл читается или что программа учит сейчас"};
inline constexpr AccessibleText kTeachingProgressAccessible{
    "Ход обучения", "Какая часть работы уже сделана"};
inline constexpr AccessibleText kTeachingResultAccessible{
    "Итог обучения", "Что прочитано и выучено: пары, ключи, ответы и что пропущено"};
inline constexpr AccessibleText kTeachingCancelAccessible{
    "Отмена", "Остановить обучение; ничего не будет записано. То же делает клавиша Escape"};
inline constexpr AccessibleText kTeachingCloseAccessible{
    "Закрыть", "Закрыть окно обучения; то же делает клавиша Escape"};
inline constexpr AccessibleText kSpeakerListAccessible{
    "Чьи ответы выучить", "Люди из файлов и, последним, выбор «всех»"};

// --- Finding and correcting --------------------------------------------------------

inline constexpr std::string_view kCorrectionTitle = "Найти и исправить";
inline constexpr std::string_view kSearchLabel = "&Найти:";
inline constexpr std::string_view kMatchesLabel = "Совпа&дения:";
inline constexpr std::string_view kPendingLabel = "&Ожидают сохранения:";
inline constexpr std::string_view kRemoveReply = "&Удалить ответ";
inline constexpr std::string_view kChangeReply = "&Изменить ответ...";
inline constexpr std::string_view kRemoveKey = "Удалить &ключ...";
inline constexpr std::string_view kSave = "&Сохранить";
inline constexpr std::string_view kCorrectionClose = "&Закрыть";

inline constexpr std::string_view kLoadingKnowledge = "Загрузка знаний...";
inline constexpr std::string_view kKnowledgeNotLoaded = "Знания не загрузились: {}";
inline constexpr std::string_view kSearchHint =
    "Введите текст: появятся ключи и ответы, в которых он есть.";
inline constexpr std::string_view kSearchCannotHold =
    "Такого текста в знаниях быть не может: в Windows-1251 нет знаков {}.";
inline constexpr std::string_view kFoundNothing = "Ни в ключах, ни в ответах нет «{}».";
inline constexpr std::string_view kFoundKeys = "Найдено ключей: {}.";
inline constexpr std::string_view kFoundKeysAndMore =
    "Найдено ключей: {}; показаны первые {}. Уточните текст, чтобы увидеть остальные.";
inline constexpr std::string_view kSaving = "Сохранение...";
inline constexpr std::string_view kSaved = "Сохранено.";

// A line of the list: a key, and under it its replies.
inline constexpr std::string_view kKeyRow = "Ключ: {}";
inline constexpr std::string_view kKeyWithoutReplies = "Ключ: {} (ответов нет)";
inline constexpr std::string_view kReplyRow = "    {}";

// The pending changes, in the list of what waits to be saved.
inline constexpr std::string_view kPendingRemoveReply = "Убрать ответ «{}» у ключа «{}»";
inline constexpr std::string_view kPendingChangeReply =
    "Заменить ответ «{}» у ключа «{}» на «{}»";
inline constexpr std::string_view kPendingRemoveKey = "Удалить ключ «{}» и его ответы ({})";
inline constexpr std::string_view kPendingRemoveLastReply =
    "Убрать последний ответ «{}» у ключа «{}» и с ним сам ключ";
inline constexpr std::string_view kPendingRemoveKeyWithoutReplies =
    "Удалить ключ «{}» (ответов у него нет)";

// Questions.
inline constexpr std::string_view kChangeReplyTitle = "Изменить ответ";
inline constexpr std::string_view kChangeReplyQuestion = "Новый текст ответа на «{}»:";
inline constexpr std::string_view kRemoveKeyQuestion =
    "Удалить ключ «{}» и все его ответы ({})?";
inline constexpr std::string_view kRemoveKeyWithoutRepliesQuestion =
    "Удалить ключ «{}»? Ответов у него нет.";
inline constexpr std::string_view kUnsavedQuestion =
    "Изменения не сохранены ({}). Сохранить их?";
inline constexpr std::string_view kSaveAnswer = "&Сохранить";
inline constexpr std::string_view kDiscardAnswer = "&Не сохранять";
inline constexpr std::string_view kStayAnswer = "Отмена";

// Why a change is refused.
inline constexpr std::string_view kReplyEmpty = "Ответ не может быть пустым.";
inline constexpr std::string_view kReplySeparator =
    "В ответе не может быть «;»: этот знак разделяет ответы. Поставьте запятую.";
inline constexpr std::string_view kReplyLineBreak =
    "Ответ — одна строка: переносов строки в нём быть не может.";
inline constexpr std::string_view kReplyControl = "В ответе есть управляющие знаки: {}.";
inline constexpr std::string_view kReplyNotInCodePage =
    "В Windows-1251, кодировке знаний, нет этих знаков: {}. Замените их.";
inline constexpr std::string_view kReplyInKey =
    "Этот ответ начинается внутри ключа (в ключе есть «;»): убрать его можно, только "
    "удалив ключ.";
inline constexpr std::string_view kReplyGone = "Этого ответа уже нет.";

// The end of a save.
inline constexpr std::string_view kChangedMeanwhile =
    "Пока вы исправляли, знания изменились (например, разговор продолжился). Ничего не "
    "записано: знания загружены заново, и ваши изменения показаны снова. Проверьте их и "
    "сохраните ещё раз.";
inline constexpr std::string_view kNoLongerApply =
    "Этих изменений больше не сделать, того, что они меняют, уже нет:";
inline constexpr std::string_view kSaveFailed =
    "Не удалось сохранить: {}. Изменения не потеряны, попробуйте ещё раз.";

inline constexpr AccessibleText kReplyTextAccessible{
    "Новый текст ответа",
    "Одна строка без «;», только знаки, которые есть в Windows-1251"};
inline constexpr AccessibleText kSearchAccessible{
    "Найти", "Текст, который ищется в ключах и ответах, без различия больших и малых букв"};
inline constexpr AccessibleText kMatchesAccessible{
    "Совпадения", "Ключи, в которых или в ответах которых есть текст, и под каждым его ответы"};
inline constexpr AccessibleText kPendingAccessible{
    "Ожидают сохранения", "Изменения, которые будут записаны кнопкой «Сохранить»"};
inline constexpr AccessibleText kRemoveReplyAccessible{
    "Удалить ответ", "Убрать выбранный ответ; запишется при сохранении"};
inline constexpr AccessibleText kChangeReplyAccessible{
    "Изменить ответ", "Заменить текст выбранного ответа; запишется при сохранении"};
inline constexpr AccessibleText kRemoveKeyAccessible{
    "Удалить ключ", "Убрать выбранный ключ со всеми его ответами; запишется при сохранении"};
inline constexpr AccessibleText kSaveAccessible{
    "Сохранить", "Записать все изменения в знания одним сохранением"};
inline constexpr AccessibleText kCorrectionCloseAccessible{
    "Закрыть", "Закрыть окно; о несохранённых изменениях будет вопрос. То же делает Escape"};
inline constexpr AccessibleText kCorrectionStatusAccessible{
    "Состояние", "Сколько найдено, идёт ли загрузка или сохранение"};

}  // namespace besedka::window_texts
