#!/bin/sh
# Tests besedka-launch in a stub installation whose programs only record where and how they were started.
# Usage: launcher_test.sh <configured besedka-launch> <starter base path relative to its bin folder>
set -u

launcher_src=$1
starter_rel=$2

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

. "$(dirname "$0")/checks.sh"

# Only the tools the launcher needs, so that no installed besedka on the machine is found.
tools=$work/tools
mkdir -p "$tools"
for t in sh readlink dirname mkdir cp chmod mv rm; do
    ln -s "$(command -v "$t")" "$tools/$t"
done

# make_prefix DIR [with-window] [with-starter]: a stub installation.
make_prefix() {
    prefix=$1
    mkdir -p "$prefix/bin"
    cp "$launcher_src" "$prefix/bin/besedka-launch"
    cp "$(dirname "$launcher_src")/besedka-starter-base" "$prefix/bin/besedka-starter-base"
    chmod 755 "$prefix/bin/besedka-launch" "$prefix/bin/besedka-starter-base"
    for program in besedka-term $2; do
        cat >"$prefix/bin/$program" <<EOF
#!/bin/sh
printf '%s|%s|%s\n' "$program" "\$(pwd)" "\$*" >>"\$BESEDKA_TEST_RECORD"
EOF
        chmod 755 "$prefix/bin/$program"
    done
    if [ "$3" = with-starter ]; then
        starter=$prefix/bin/$starter_rel
        mkdir -p "$starter"
        printf 'Phrases\r\nПРИВЕТ.^Здравствуй.;\r\n' >"$starter/Words.Dat"
        printf 'Как дела?\r\n' >"$starter/W1.Dat"
        : >"$starter/Log.Tovrel"
        # An installed file may be read-only; the user's copy must not be.
        chmod 444 "$starter/Words.Dat"
    fi
}

make_prefix "$work/prefix" besedka with-starter
make_prefix "$work/no-window" "" with-starter
make_prefix "$work/no-starter" besedka no-starter
starter=$work/prefix/bin/$starter_rel
home=$work/home
mkdir -p "$home"
record=$work/record
err=$work/stderr

# launch LAUNCHER [VAR=value...] [-- ARGS]: runs it with only HOME, PATH and the given variables.
launch() {
    launcher=$1
    shift
    # Put the launcher where the "--" stands, or last: env takes the assignments before it.
    count=$#
    placed=no
    while [ "$count" -gt 0 ]; do
        arg=$1
        shift
        if [ "$placed" = no ] && [ "$arg" = -- ]; then
            set -- "$@" "$launcher"
            placed=yes
        else
            set -- "$@" "$arg"
        fi
        count=$((count - 1))
    done
    [ "$placed" = no ] && set -- "$@" "$launcher"
    : >"$record"
    (cd "$work" && env -i HOME="$home" PATH="$tools" BESEDKA_TEST_RECORD="$record" "$@") 2>"$err"
    status=$?
}

expect_status() {
    if [ "$status" -eq "$1" ]; then pass; else fail "exit status $status, expected $1"; fi
}

expect_started() {  # program folder [args]
    expected="$1|$2|${3:-}"
    if [ "$(cat "$record")" = "$expected" ]; then
        pass
    else
        fail "started '$(cat "$record")', expected '$expected'"
    fi
}

expect_stderr_lines() {
    lines=$(wc -l <"$err")
    if [ "$lines" -eq "$1" ]; then pass; else fail "$lines lines on stderr, expected $1: $(cat "$err")"; fi
}

expect_copy_of_starter() {  # Base folder
    if diff -r "$starter" "$1" >/dev/null; then pass; else fail "$1 is not a copy of the starter base"; fi
}

case_name="first start without a display copies the starter base and starts the terminal program"
data=$work/xdg/besedka
launch "$work/prefix/bin/besedka-launch" XDG_DATA_HOME="$work/xdg"
expect_status 0
expect_started besedka-term "$data"
expect_stderr_lines 1
check "the notice names besedka-term" grep -q 'besedka-term' "$err"
expect_copy_of_starter "$data/Base"
# By its mode bits: a test run as root may write any file.
check "the copied Words.Dat is writable" [ -n "$(find "$data/Base/Words.Dat" -perm -u=w)" ]
for entry in "$data"/* "$data"/.[!.]*; do
    case $entry in
        "$data/Base" | "$data/*" | "$data/.[!.]*") ;;
        *) fail "left in the data folder: $entry" ;;
    esac
done

case_name="a later start leaves the learned base as it is"
printf 'Phrases\r\nПРИВЕТ.^Здравствуй.;Привет.;\r\nПОКА.^\r\n' >"$data/Base/Words.Dat"
rm "$data/Base/W1.Dat"
cp "$data/Base/Words.Dat" "$work/learned"
launch "$work/prefix/bin/besedka-launch" XDG_DATA_HOME="$work/xdg"
expect_status 0
expect_started besedka-term "$data"
check "the learned Words.Dat is kept" cmp -s "$work/learned" "$data/Base/Words.Dat"
check "nothing is copied into an existing base" [ ! -e "$data/Base/W1.Dat" ]
check "the starter base is not copied inside the existing one" [ ! -e "$data/Base/Base" ]

case_name="a display starts the window program, passing the arguments on"
for display in DISPLAY=:0 WAYLAND_DISPLAY=wayland-0; do
    launch "$work/prefix/bin/besedka-launch" XDG_DATA_HOME="$work/xdg" "$display" -- -platform offscreen
    expect_status 0
    expect_started besedka "$data" "-platform offscreen"
    expect_stderr_lines 0
done

case_name="an empty DISPLAY is no display"
launch "$work/prefix/bin/besedka-launch" XDG_DATA_HOME="$work/xdg" DISPLAY=
expect_started besedka-term "$data"

case_name="without XDG_DATA_HOME, or with a relative one, the data folder is under HOME"
for xdg in "" XDG_DATA_HOME=relative/data; do
    rm -rf "$home/.local"
    launch "$work/prefix/bin/besedka-launch" $xdg
    expect_status 0
    expect_started besedka-term "$home/.local/share/besedka"
    expect_copy_of_starter "$home/.local/share/besedka/Base"
done
check "the relative XDG_DATA_HOME is not used" [ ! -e "$work/relative" ]

case_name="a data folder with blanks in its path"
launch "$work/prefix/bin/besedka-launch" "XDG_DATA_HOME=$work/with blank"
expect_status 0
expect_started besedka-term "$work/with blank/besedka"
expect_copy_of_starter "$work/with blank/besedka/Base"

case_name="started through a symlink, it still finds its installation"
mkdir -p "$work/elsewhere"
ln -s "$work/prefix/bin/besedka-launch" "$work/elsewhere/besedka-launch"
launch "$work/elsewhere/besedka-launch" XDG_DATA_HOME="$work/xdg-link" DISPLAY=:0
expect_status 0
expect_started besedka "$work/xdg-link/besedka"
expect_copy_of_starter "$work/xdg-link/besedka/Base"

case_name="with a display but no window program, the terminal program starts with a notice"
launch "$work/no-window/bin/besedka-launch" XDG_DATA_HOME="$work/xdg" DISPLAY=:0
expect_status 0
expect_started besedka-term "$data"
expect_stderr_lines 1

case_name="programs missing beside the launcher are taken from PATH"
make_prefix "$work/path-only" "" with-starter
mkdir -p "$work/path-bin"
mv "$work/path-only/bin/besedka-term" "$work/path-bin/besedka-term"
launch "$work/path-only/bin/besedka-launch" XDG_DATA_HOME="$work/xdg" PATH="$tools:$work/path-bin"
expect_status 0
expect_started besedka-term "$data"

case_name="no starter base and no Base: an error, and nothing made"
launch "$work/no-starter/bin/besedka-launch" XDG_DATA_HOME="$work/xdg-none"
check "it fails" [ "$status" -ne 0 ]
check "no program is started" [ ! -s "$record" ]
check "the message names the starter base" grep -q 'starter base' "$err"
check "no Base is made" [ ! -e "$work/xdg-none/besedka/Base" ]

case_name="no starter base is needed once the user has a Base"
launch "$work/no-starter/bin/besedka-launch" XDG_DATA_HOME="$work/xdg"
expect_status 0
expect_started besedka-term "$data"
check "the learned Words.Dat is kept" cmp -s "$work/learned" "$data/Base/Words.Dat"

case_name="neither HOME nor XDG_DATA_HOME: an error"
: >"$record"
(cd "$work" && env -i PATH="$tools" BESEDKA_TEST_RECORD="$record" "$work/prefix/bin/besedka-launch") 2>"$err"
status=$?
check "it fails" [ "$status" -ne 0 ]
check "no program is started" [ ! -s "$record" ]

checks_summary
