#!/bin/sh
# Builds the Windows installer and installs it silently into a fresh Wine prefix: the programs and
# the Start menu entry are there, the launcher gives the user a base of their own from the
# starter base and besedka-term answers from it, and a silent uninstall removes the programs
# and the entry but leaves the user's phrase base alone.
# Usage: windows_install_test.sh <cpack> <build dir> <source dir> <wine> <wineserver> <work dir>
set -u

cpack=$1
build=$2
source=$3
wine=$4
wineserver=$5
work=$6

. "$(dirname "$0")/checks.sh"

differs() {
    ! cmp -s -- "$1" "$2"
}

if ! command -v makensis >/dev/null 2>&1; then
    echo "makensis is not installed (Debian package nsis): skipped"
    exit 77
fi

rm -rf -- "$work"
mkdir -p "$work"
if ! "$cpack" --config "$build/CPackConfig.cmake" -G NSIS -B "$work/package" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL: cpack could not build the installer"
    exit 1
fi
installer=$(ls "$work"/package/besedka-*-win64.exe 2>/dev/null | head -n1)
check "the installer is named besedka-<version>-win64.exe" [ -n "$installer" ]
[ -n "$installer" ] || { checks_summary; exit 1; }

WINEPREFIX=$work/prefix
WINEDEBUG=-all
WINEDLLOVERRIDES=mscoree,mshtml=
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
# Only this prefix's wineserver is stopped, whatever happens.
trap '"$wineserver" -k 2>/dev/null' EXIT
if ! "$wine" wineboot -i >"$work/wineboot.log" 2>&1; then
    cat "$work/wineboot.log"
    echo "FAIL: could not make a Wine prefix"
    exit 1
fi
"$wineserver" -w

"$wine" "$installer" /S
status=$?
"$wineserver" -w
check "the silent install ends well (status $status)" [ "$status" -eq 0 ]

programs=$WINEPREFIX/drive_c/Program\ Files/Besedka
for file in besedka-term.exe besedka-base.exe besedka-launch.exe Uninstall.exe; do
    check "$file is installed under Program Files" [ -f "$programs/$file" ]
done
check "the starter base is installed whole" diff -r "$source/data/Base" "$programs/Base"
menu=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Besedka
check "the Start menu entry is there" [ -f "$menu/Беседка.lnk" ]
check "the uninstaller has a Start menu entry" [ -f "$menu/Uninstall.lnk" ]

# The launcher, as the Start menu entry starts it, with besedka-term: the user's base is made
# from the starter base, and the installation is not written.
(cd "$work" && "$wine" "$programs/besedka-launch.exe" </dev/null >"$work/stdout" 2>"$work/stderr")
status=$?
check "the launcher and besedka-term end well (status $status)" [ "$status" -eq 0 ]
user_base=$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Roaming/besedka/Base' -type d | head -n1)
check "the launcher made %APPDATA%\\besedka\\Base" [ -n "$user_base" ]
[ -n "$user_base" ] || user_base=$work/no-user-base
check "the user's base is a copy of the starter base" diff -r "$programs/Base" "$user_base"
check "besedka-term loaded the base" grep -q 'Загружено фраз выученных программой: ' "$work/stdout"

# A conversation, ended with "Выход", writes into the user's base only.
printf 'Здравствуй, беседка!\nЧем ты сегодня занята?\nА я читаю книжку.\n/exit\n' >"$work/conversation"
(cd "$work" && "$wine" "$programs/besedka-launch.exe" <"$work/conversation" >"$work/stdout" 2>>"$work/stderr")
status=$?
check "a conversation ends well (status $status)" [ "$status" -eq 0 ]
check "it printed its three turns" [ "$(grep -c . "$work/stdout")" -eq 8 ]
check "the installed starter base is unchanged" diff -r "$source/data/Base" "$programs/Base"
check "the log block went into the user's base" differs "$programs/Base/Log.Tovrel" "$user_base/Log.Tovrel"
cp -R "$user_base" "$work/user-base-before"

"$wine" "$programs/Uninstall.exe" /S
status=$?
"$wineserver" -w
check "the silent uninstall ends well (status $status)" [ "$status" -eq 0 ]
check "the programs are gone" [ ! -e "$programs/besedka-term.exe" ]
check "the starter base is gone" [ ! -e "$programs/Base" ]
check "the Start menu entry is gone" [ ! -e "$menu/Беседка.lnk" ]
check "the user's phrase base is left alone" diff -r "$work/user-base-before" "$user_base"

if [ "$failed" -ne 0 ]; then
    echo "--- output of the launcher:"
    cat "$work/stdout" "$work/stderr"
fi
checks_summary
