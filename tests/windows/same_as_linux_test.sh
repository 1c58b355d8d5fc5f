#!/bin/sh
# The Windows programs under Wine and the Linux programs, given the same phrase base and the same
# input, print the same bytes and leave the same files: besedka-term through a conversation of
# every kind of turn that ends with the farewell and its log block, and besedka-base through
# each of its commands. Only the log block's date and time may differ (the moment, and the
# regional data of each system); their form is checked on both.
# Usage: same_as_linux_test.sh <Linux programs folder> <Windows programs folder> <wine-run> <work dir>
set -u

linux=$1
windows=$2
wine_run=$3
work=$4

. "$(dirname "$0")/../packaging/checks.sh"

for program in besedka-term besedka-base; do
    if [ ! -x "$linux/$program" ]; then
        echo "skipped: no Linux $program in $linux (build the dev preset first)"
        exit 77
    fi
done

rm -rf -- "$work"
mkdir -p "$work/start/Base"
# Russian regional formats on both systems: Qt and Wine take them from LC_ALL. Wine also reads
# the command line's bytes in that locale's character set, which it finds only where the locale
# is installed (scripts/test makes it).
if locale -a 2>/dev/null | grep -qix 'ru_RU.utf-\{0,1\}8'; then
    LC_ALL=ru_RU.UTF-8
    russian=yes
else
    echo "note: the locale ru_RU.UTF-8 is not installed; the date and time are not checked"
    LC_ALL=C.UTF-8
    russian=no
fi
export LC_ALL

# A base and a conversation that leave nothing to chance: every list drawn from holds one
# phrase, every key found holds one reply, and each turn that learns files its phrase into a
# list that no later turn draws from. Some files are Rich Text (as the program saves them), the
# others plain Windows-1251 text with CR LF (as another program writes them).
save() { # file, lines (UTF-8, one per argument)
    file=$1
    shift
    printf '%s\n' "$@" | (cd "$work/start" && "$linux/besedka-base" save "$file")
}
plain() { # file, lines
    file=$1
    shift
    printf '%s\r\n' "$@" | iconv -f UTF-8 -t CP1251 >"$work/start/Base/$file"
}
save 'Base\Words.Dat' 'Знания' 'КАК ДЕЛА?^Хорошо.;' 'ЯСНО.^' 'ПОКА^До свидания.;'
save 'Base\W1.Dat' 'Что?'
save 'Base\W2.Dat' 'Ясно.'
plain Pause.Dat 'Ты тут?'
plain Povtor.Dat 'Повторяешься.'
plain BigString.Dat 'Длинно.'
plain X.Dat 'Не ругайся.'
: >"$work/start/Base/Log.Tovrel"
rm -f "$work/start/Base/.besedka.lock"

# A statement from the generic list, a key's reply, abuse, a repeat, a new dialogue, help, an
# empty line, two questions that learn (into W2, then W1), and the farewell with CR LF.
printf '%s\n' 'привет' 'как дела?' 'ты дура' 'ты дура' '/new' '/help' '' 'а ты кто?' \
    'ну и что?' >"$work/input"
printf 'пока\r\n' >>"$work/input"

for side in linux windows; do
    cp -R "$work/start" "$work/$side"
done
(cd "$work/linux" && "$linux/besedka-term" <"$work/input" >"$work/linux.out" 2>"$work/linux.err")
linux_status=$?
(cd "$work/windows" && "$wine_run" "$windows/besedka-term.exe" <"$work/input" \
    >"$work/windows.out" 2>"$work/windows.err")
windows_status=$?

check "besedka-term ends well on Linux (status $linux_status)" [ "$linux_status" -eq 0 ]
check "and the same on Windows (status $windows_status)" [ "$windows_status" -eq "$linux_status" ]
check "the same output, byte for byte" cmp "$work/linux.out" "$work/windows.out"
check "the same errors" cmp "$work/linux.err" "$work/windows.err"
for file in Words.Dat W1.Dat W2.Dat Pause.Dat Povtor.Dat BigString.Dat X.Dat; do
    check "the same Base/$file" cmp "$work/linux/Base/$file" "$work/windows/Base/$file"
done
check "the same files in Base" [ "$(cd "$work/linux/Base" && ls -A)" = "$(cd "$work/windows/Base" && ls -A)" ]

# The log block: its lines as the program loads them, the date and time masked.
date_line='^ \{22\}Дата - [0-9][0-9]\.[0-9][0-9]\.[0-9]\{4\}   |   Время -[0-9]\{1,2\}:[0-9][0-9]:[0-9][0-9]$'
for side in linux windows; do
    (cd "$work/$side" && "$linux/besedka-base" cat 'Base\Log.Tovrel') >"$work/$side.log"
    if [ "$russian" = yes ]; then
        check "the $side log block has the date and time in the Russian form" \
            grep -q "$date_line" "$work/$side.log"
    fi
    sed 's/Дата - .*/Дата - (masked)/' "$work/$side.log" >"$work/$side.log.masked"
done
check "the same log block but for the moment" cmp "$work/linux.log.masked" "$work/windows.log.masked"
check "the log block holds the conversation" grep -q '^USER:     Пока\.$' "$work/linux.log"

# besedka-base: each command on both systems, in copies of the same base.
case_number=0
compare_tool() { # stdin text, then the command's words
    input=$1
    shift
    case_number=$((case_number + 1))
    case_name="besedka-base $*"
    for side in linux windows; do
        rm -rf "$work/tool-$side"
        cp -R "$work/start" "$work/tool-$side"
    done
    (cd "$work/tool-linux" && printf '%s' "$input" | "$linux/besedka-base" "$@" \
        >"$work/tool.linux.out" 2>"$work/tool.linux.err")
    linux_status=$?
    (cd "$work/tool-windows" && printf '%s' "$input" | "$wine_run" "$windows/besedka-base.exe" "$@" \
        >"$work/tool.windows.out" 2>"$work/tool.windows.err")
    windows_status=$?
    check "the same status ($linux_status, $windows_status)" [ "$linux_status" -eq "$windows_status" ]
    check "the same output" cmp "$work/tool.linux.out" "$work/tool.windows.out"
    check "the same errors" cmp "$work/tool.linux.err" "$work/tool.windows.err"
    check "the same files" diff -r "$work/tool-linux/Base" "$work/tool-windows/Base"
}
compare_tool '' cat 'Base\Words.Dat'
compare_tool '' cat 'base/x.dat'
compare_tool '' count 'BASE\POVTOR.DAT'
compare_tool 'Первая\r\nВторая\n\nпоследняя без конца' save 'Base\W1.Dat'
compare_tool 'Новый файл\n' save 'Base\Новый.Dat'
compare_tool '' cat 'Base\Нет такого.Dat'
compare_tool 'emoji 😀 не в Windows-1251\n' save 'Base\W2.Dat'
compare_tool '' save 'Base\Words.Dat'
compare_tool '\r\n' save --empty 'Base\Words.Dat'
compare_tool '' unknown 'Base\W2.Dat'

# learn: the same knowledge file from every kind of file, a Cyrillic file name among them.
fixtures="$(dirname "$0")/../knowledge/fixtures"
for fixture in telegram_chat.json telegram_account.json whatsapp_android.txt whatsapp_ios.txt \
               everyday_dialogues.txt; do
    cp "$fixtures/$fixture" "$work/start/"
done
cp "$fixtures/everyday_dialogues.txt" "$work/start/Диалоги.txt"
compare_tool '' learn telegram_chat.json telegram_account.json whatsapp_android.txt whatsapp_ios.txt \
    'Диалоги.txt'
compare_tool '' learn --speaker 'саша' telegram_chat.json whatsapp_android.txt
compare_tool '' learn --dry-run everyday_dialogues.txt
newline='
'
compare_tool "Привет, как твои дела сегодня?${newline}Отлично, собираюсь в кино.${newline}" learn -
compare_tool '' learn 'нет такого.txt'
case_name=

if [ "$failed" -ne 0 ]; then
    for side in linux windows; do
        echo "--- $side: output, errors"
        cat "$work/$side.out" "$work/$side.err"
    done
fi
checks_summary
