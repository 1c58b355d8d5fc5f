// What the service says of its own in a chat, besides the dialogue's replies
// (UTF-8).
#pragma once

#include <string_view>

namespace besedka::service_texts {

// Holds the fixed Russian sentences as compile-time views of string literals, valid for the whole
// run, with separate wording where commands start with "/" and with "!".
inline constexpr std::string_view kGreeting =
    "Привет! Я Беседка — собеседница, которая говорит по-русски и учится у тех, кто со мной "
    "говорит: что вы мне пишете, то я запоминаю и потом сама говорю другим. Напишите мне "
    "что-нибудь.";

// Each command has its own line here, while the IRC help below is one line, since an IRC message
// cannot contain a line break.
inline constexpr std::string_view kHelp =
    "Пишите мне что угодно: я отвечаю и учусь на ваших словах. В группе обращайтесь ко мне "
    "по имени (@имя) или отвечайте на мои сообщения.\n"
    "/start — кто я\n"
    "/help — эта подсказка\n"
    "/forget — ответом на моё сообщение: забыть этот ответ (только администраторам)";

// On IRC, where commands start with "!".
inline constexpr std::string_view kIrcHelp =
    "Пишите мне что угодно: я отвечаю и учусь на ваших словах. В канале обращайтесь ко мне по "
    "нику в начале строки (ник: привет). Команды: !help — эта подсказка; !forget — забыть мой "
    "последний ответ вам, !forget ТЕКСТ — забыть ответ с этим текстом (только администраторам).";
// The counterpart of kUnknownCommand, naming the help command with the IRC mark.
inline constexpr std::string_view kIrcUnknownCommand = "Не знаю такой команды. Команды: !help.";
// For "!forget" without a text, which means the last reply to that person, when there has been
// none.
inline constexpr std::string_view kForgetNothingYet =
    "Мне пока нечего забывать: я вам ещё ничего не ответила.";

inline constexpr std::string_view kForgotten = "Хорошо, этот ответ я забыла.";
// Differs from kForgetFailed: here the reply was not among what was learned, there the base was
// unavailable and a later try may work.
inline constexpr std::string_view kNotInKnowledge = "Этого ответа нет среди того, что я выучила.";
inline constexpr std::string_view kForgetNeedsReply =
    "Отправьте /forget ответом на то моё сообщение, которое нужно забыть.";
inline constexpr std::string_view kForgetNotAllowed =
    "Простите, забывать ответы могут только администраторы.";
inline constexpr std::string_view kForgetFailed =
    "Не получилось забыть этот ответ: база сейчас недоступна. Попробуйте позже.";
inline constexpr std::string_view kUnknownCommand = "Не знаю такой команды. Команды: /help.";
inline constexpr std::string_view kTextOnly = "Я понимаю только текст.";

// What an empty reply is sent as: a chat refuses an empty message.
inline constexpr std::string_view kEmptyReply = "…";

}  // namespace besedka::service_texts
