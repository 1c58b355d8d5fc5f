#!/bin/sh
# Builds the .deb with cpack from a Release build and checks its fields, its contents, the
# programs unpacked from it, and (when installed) what lintian says of it.
# Runs only with BESEDKA_PACKAGE_TESTS=1, since it builds the whole program once more.
# Usage: check_deb.sh <source dir> <build dir> <build type of that dir> <application id> <work dir>
set -u

source=$1
build=$2
build_type=$3
app_id=$4
work=$5

if [ "${BESEDKA_PACKAGE_TESTS:-}" != 1 ]; then
    echo "skipped: set BESEDKA_PACKAGE_TESTS=1 to build and check the .deb"
    exit 77
fi
for tool in cmake cpack dpkg-deb dpkg-shlibdeps; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed (dpkg-shlibdeps is in the package dpkg-dev)"
        exit 77
    fi
done

. "$(dirname "$0")/checks.sh"

mkdir -p "$work"
# The build under test is used when it is a Release build; otherwise one is made beside it.
if [ "$build_type" = Release ]; then
    release=$build
else
    release=$work/release
    echo "== configuring and building a Release build in $release"
    cmake -S "$source" -B "$release" -DCMAKE_BUILD_TYPE=Release -DBESEDKA_BUILD_TESTS=OFF \
        >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; echo "FAIL: configure"; exit 1; }
    cmake --build "$release" -j2 >"$work/build.log" 2>&1 ||
        { tail -50 "$work/build.log"; echo "FAIL: build"; exit 1; }
fi

out=$work/out
rm -rf -- "$out"
echo "== cpack"
(cd "$release" && cpack -G DEB -B "$out") >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
set -- "$out"/*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    cat "$work/cpack.log"
    echo "FAIL: cpack made no single .deb: $*"
    exit 1
fi
deb=$1
echo "== $deb"
dpkg-deb --info "$deb"

field() {
    dpkg-deb --field "$deb" "$1"
}
version=$(sed -n 's/^project(besedka VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
check "package name besedka" [ "$(field Package)" = besedka ]
check "version $version-1" [ "$(field Version)" = "$version-1" ]
check "section misc" [ "$(field Section)" = misc ]
check "a maintainer" [ -n "$(field Maintainer)" ]
check "no homepage" [ -z "$(field Homepage)" ]
depends=$(field Depends)
# dpkg-shlibdeps found the libraries the programs link.
for library in libc6 libstdc++6 libqt6core6 libqt6widgets6 libedit2; do
    case ", $depends," in
        *", $library "* | *", $library,"*) pass ;;
        *) fail "Depends names $library: $depends" ;;
    esac
done

dpkg-deb --contents "$deb" >"$work/contents"
has() {  # mode prefix and path
    grep -q "^$1.* \./usr/$2\$" "$work/contents" || grep -q "^$1.* \./usr/$2 " "$work/contents"
}
for program in besedka besedka-term besedka-base besedka-launch; do
    check "the program bin/$program" has -rwxr-xr-x "bin/$program"
    check "the manual page of $program" has -rw-r--r-- "share/man/man1/$program.1.gz"
done
check "the desktop entry" has -rw-r--r-- "share/applications/$app_id.desktop"
check "the icon" has -rw-r--r-- "share/icons/hicolor/scalable/apps/$app_id.svg"
check "the metainfo" has -rw-r--r-- "share/metainfo/$app_id.metainfo.xml"
check "the copyright notice" has -rw-r--r-- "share/doc/besedka/copyright"
check "the Debian changelog" has -rw-r--r-- "share/doc/besedka/changelog.Debian.gz"
for file in "$source"/data/Base/*; do
    [ -e "$file" ] || continue
    check "the starter base file ${file##*/}" has -rw-r--r-- "share/besedka/Base/${file##*/}"
done
check "nothing outside /usr" [ -z "$(grep -v ' \./usr/\| \./$' "$work/contents")" ]

# Unpacked into a clean root, the launcher makes a user's base from the packaged starter base.
root=$work/root
rm -rf -- "$root"
dpkg-deb -x "$deb" "$root"
check "the packaged starter base is the project's" \
    diff -r -x '.*' "$source/data/Base" "$root/usr/share/besedka/Base"
home=$work/home
rm -rf -- "$home"
mkdir -p "$home"
(cd "$work" && env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 \
    "$root/usr/bin/besedka-launch" </dev/null >"$work/stdout" 2>"$work/stderr")
status=$?
check "the unpacked launcher and besedka-term end well (status $status)" [ "$status" -eq 0 ]
check "the user's base is a copy of the packaged one" \
    diff -r -x '.*' "$root/usr/share/besedka/Base" "$home/.local/share/besedka/Base"
check "besedka-term loaded the base" grep -q 'Загружено фраз выученных программой:' "$work/stdout"
if command -v desktop-file-validate >/dev/null 2>&1; then
    check "desktop-file-validate accepts the packaged entry" \
        desktop-file-validate "$root/usr/share/applications/$app_id.desktop"
fi
if command -v appstreamcli >/dev/null 2>&1; then
    check "appstreamcli accepts the packaged tree" appstreamcli validate-tree --no-net "$root/usr"
fi

if command -v lintian >/dev/null 2>&1; then
    echo "== lintian"
    # Errors fail the test; warnings and notes are shown for the reader.
    lintian --fail-on error --display-info "$deb"
    status=$?
    check "lintian finds no error (status $status)" [ "$status" -eq 0 ]
else
    echo "note: lintian is not installed; the package is not linted"
fi

checks_summary
