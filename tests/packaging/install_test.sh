#!/bin/sh
# Installs the build into a temporary prefix, checks the desktop files are in their places and
# agree with one another, and starts the installed launcher with the real terminal program.
# Usage: install_test.sh <cmake> <build dir> <source dir> <application id> <window built: ON|OFF> <work dir>
set -u

cmake=$1
build=$2
source=$3
app_id=$4
window=$5
work=$6

. "$(dirname "$0")/checks.sh"

rm -rf -- "$work"
mkdir -p "$work"
prefix=$work/prefix
if ! "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "FAIL: cmake --install failed"
    exit 1
fi

programs="besedka-term besedka-base besedka-launch besedka-bot"
[ "$window" = ON ] && programs="besedka $programs"
for program in $programs; do
    check "bin/$program is installed and executable" [ -x "$prefix/bin/$program" ]
    check "$program has a manual page" [ -f "$prefix/share/man/man1/$program.1.gz" ]
done

desktop=$prefix/share/applications/$app_id.desktop
check "the desktop entry is installed" [ -f "$desktop" ]
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
check "the desktop entry starts the installed launcher" [ "$exec_line" = besedka-launch ]
icon=$(sed -n 's/^Icon=//p' "$desktop")
check "the desktop entry's icon $icon is installed" \
    [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ]
check "the software-centre data is installed" [ -f "$prefix/share/metainfo/$app_id.metainfo.xml" ]
check "it names the desktop entry as launchable" \
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" \
    "$prefix/share/metainfo/$app_id.metainfo.xml"
check "the copyright notice is installed" [ -f "$prefix/share/doc/besedka/copyright" ]
check "the starter base is installed whole" \
    diff -r -x '.*' "$source/data/Base" "$prefix/share/besedka/Base"

if command -v appstreamcli >/dev/null 2>&1; then
    # Checks the metainfo against the installed desktop entry and icon as a software centre would.
    check "appstreamcli accepts the installed tree" \
        appstreamcli validate-tree --no-net "$prefix"
else
    echo "note: appstreamcli is not installed; the installed tree is not validated"
fi

# The installed launcher with the real terminal program and no display: the user's base is made
# from the starter base, the program starts in the data folder, and the installation is not written.
home=$work/home
mkdir -p "$home"
(cd "$work" && env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 \
    "$prefix/bin/besedka-launch" </dev/null >"$work/stdout" 2>"$work/stderr")
status=$?
check "the launcher and besedka-term end well (status $status)" [ "$status" -eq 0 ]
check "the user's base is a copy of the starter base" \
    diff -r -x '.*' "$prefix/share/besedka/Base" "$home/.local/share/besedka/Base"
check "besedka-term loaded the base" grep -q 'Загружено фраз выученных программой:' "$work/stdout"
check "the launcher said it starts besedka-term" grep -q 'besedka-term' "$work/stderr"

# A conversation that may learn writes into the user's base only.
printf 'Здравствуй, беседка!\nЧем ты сегодня занята?\nА я читаю книжку.\n' >"$work/conversation"
(cd "$work" && env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 \
    "$prefix/bin/besedka-launch" <"$work/conversation" >>"$work/stdout" 2>>"$work/stderr")
status=$?
check "a conversation ends well (status $status)" [ "$status" -eq 0 ]
check "the installed starter base is unchanged" \
    diff -r -x '.*' "$source/data/Base" "$prefix/share/besedka/Base"
if [ "$failed" -ne 0 ]; then
    echo "--- output of the launcher:"
    cat "$work/stdout" "$work/stderr"
fi

checks_summary
