#!/bin/sh
# Builds the Windows installer and installs it silently into a fresh Wine prefix: the programs and
# the Start menu entry are there, the launcher gives the user a base of their own from the
# starter base and opens the window besedka.exe on it, besedka-term answers from it, and a
# silent uninstall removes the programs and the entry but leaves the user's phrase base alone.
# The window shows on a virtual screen of the test's own (Xvfb, and xwininfo to see it).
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

if ! command -v Xvfb >/dev/null 2>&1 || ! command -v xwininfo >/dev/null 2>&1; then
    echo "Xvfb or xwininfo is not installed (Debian packages xvfb, x11-utils): skipped"
    exit 77
fi
WINEPREFIX=$work/prefix
# Wine's own diagnostics (a display that cannot be opened, say) are kept: a failure tells why.
WINEDEBUG=-all,err+winediag
# No Mono or Gecko offered; and no menu entries or icons of this passing prefix in the user's
# own desktop, which Wine's winemenubuilder would make from the Start menu entries.
WINEDLLOVERRIDES=mscoree,mshtml=,winemenubuilder.exe=d
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
. "$source/scripts/wine-charset.sh"
# A virtual screen of the test's own, kept as it is when its last client leaves (as this
# test's X clients do between the stages, and xwininfo each time it looks).
if ! screen_started=$("$source/scripts/virtual-screen" 1024x768); then
    echo "FAIL: the virtual screen (Xvfb) did not start"
    exit 1
fi
screen=${screen_started#* }
# Only this prefix's wineserver and this screen are stopped, whatever happens.
trap '"$wineserver" -k 2>/dev/null; kill "$screen" 2>/dev/null' EXIT
DISPLAY=:${screen_started%% *}
export DISPLAY
# Each stage below runs in a Wine session of its own, started on this screen: the session's
# wineserver is waited for at its end, so that no program joins a session that is ending.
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
for file in besedka.exe besedka-term.exe besedka-base.exe besedka-launch.exe Uninstall.exe; do
    check "$file is installed under Program Files" [ -f "$programs/$file" ]
done
check "the starter base is installed whole" diff -r "$source/data/Base" "$programs/Base"
menu=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Besedka
check "the Start menu entry is there" [ -f "$menu/Беседка.lnk" ]
check "the uninstaller has a Start menu entry" [ -f "$menu/Uninstall.lnk" ]

# The launcher, as the Start menu entry starts it: the user's base is made from the starter
# base, and the window opens on it; closed, it ends the launcher with it.
(cd "$work" && "$wine" "$programs/besedka-launch.exe" </dev/null >"$work/launcher.out" \
    2>"$work/launcher.err"
 echo $? >"$work/launcher-status") &
window_seen=no
for _ in $(seq 300); do
    # Wine names each window's X class after its program.
    if xwininfo -root -tree 2>/dev/null | grep -q '"besedka.exe"'; then
        window_seen=yes
        break
    fi
    sleep 0.1
done
check "the launcher opened the window besedka.exe" [ "$window_seen" = yes ]
"$wine" taskkill /IM besedka.exe >/dev/null 2>&1
for _ in $(seq 300); do
    [ -s "$work/launcher-status" ] && break
    sleep 0.1
done
status=$(cat "$work/launcher-status" 2>/dev/null || echo none)
check "the window and the launcher end well when it is closed (status $status)" [ "$status" = 0 ]
# A launcher still running is stopped with its session.
[ "$status" = none ] && "$wineserver" -k
"$wineserver" -w
user_base=$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Roaming/besedka/Base' -type d | head -n1)
check "the launcher made %APPDATA%\\besedka\\Base" [ -n "$user_base" ]
[ -n "$user_base" ] || user_base=$work/no-user-base
check "the user's base is a copy of the starter base" diff -r "$programs/Base" "$user_base"

# A window program that cannot start is told with the system's reason and error code: here a
# file that is no program, in a copy of the installed folder.
broken=$WINEPREFIX/drive_c/broken
cp -R "$programs" "$broken"
echo 'no program' >"$broken/besedka.exe"
"$wine" "$broken/besedka-launch.exe" </dev/null >"$work/broken.out" 2>"$work/broken.err"
status=$?
"$wineserver" -w
check "a window program that cannot start ends the launcher with 127 (status $status)" \
    [ "$status" -eq 127 ]
check "the launcher tells why, with the error code" \
    grep -q '^besedka-launch: cannot start C:\\broken\\besedka\.exe: .* (error 193)$' "$work/broken.err"

# A conversation in besedka-term, there and ended with "Выход", writes into the user's base only.
printf 'Здравствуй, беседка!\nЧем ты сегодня занята?\nА я читаю книжку.\n/exit\n' >"$work/conversation"
(cd "$user_base/.." && "$wine" "$programs/besedka-term.exe" <"$work/conversation" \
    >"$work/stdout" 2>"$work/stderr")
status=$?
"$wineserver" -w
check "a conversation ends well (status $status)" [ "$status" -eq 0 ]
check "besedka-term loaded the base" grep -q 'Загружено фраз выученных программой: ' "$work/stdout"
check "it printed its three turns" [ "$(grep -c . "$work/stdout")" -eq 8 ]
check "the installed starter base is unchanged" diff -r "$source/data/Base" "$programs/Base"
check "the log block went into the user's base" differs "$programs/Base/Log.Tovrel" "$user_base/Log.Tovrel"
cp -R "$user_base" "$work/user-base-before"

"$wine" "$programs/Uninstall.exe" /S
status=$?
"$wineserver" -w
check "the silent uninstall ends well (status $status)" [ "$status" -eq 0 ]
check "the window program is gone" [ ! -e "$programs/besedka.exe" ]
check "the terminal program is gone" [ ! -e "$programs/besedka-term.exe" ]
check "the starter base is gone" [ ! -e "$programs/Base" ]
check "the Start menu entry is gone" [ ! -e "$menu/Беседка.lnk" ]
check "the user's phrase base is left alone" diff -r "$work/user-base-before" "$user_base"

if [ "$failed" -ne 0 ]; then
    echo "--- output of the launcher:"
    cat "$work/launcher.out" "$work/launcher.err"
    echo "--- output of the launcher with a program that cannot start:"
    cat "$work/broken.out" "$work/broken.err"
    echo "--- output of besedka-term:"
    cat "$work/stdout" "$work/stderr"
fi
checks_summary
