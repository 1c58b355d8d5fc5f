# Shell helpers shared by scripts/run, scripts/test and scripts/bench (sourced, not run).
# shellcheck shell=bash disable=SC2034

# The repository root, whatever the caller's working directory.
BESEDKA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

besedka_say() {
  printf '%s\n' "besedka: $*"
}

besedka_die() {
  printf '%s\n' "besedka: $*" >&2
  exit 1
}

# Runs a command as root: directly when we are root, through sudo otherwise.
besedka_as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    besedka_die "need root to run '$*', and sudo is not installed"
  fi
}

besedka_package_installed() {
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = "installed" ]
}

_besedka_apt_updated=0

# Installs the Debian packages that are not installed yet; does nothing
# (and asks for no privileges) when all of them are.
besedka_need_packages() {
  local missing=() package
  for package in "$@"; do
    besedka_package_installed "$package" || missing+=("$package")
  done
  [ "${#missing[@]}" -eq 0 ] && return 0
  command -v apt-get >/dev/null 2>&1 ||
    besedka_die "missing packages (${missing[*]}) and no apt-get to install them"
  besedka_say "installing ${missing[*]}"
  if [ "$_besedka_apt_updated" -eq 0 ]; then
    besedka_as_root env DEBIAN_FRONTEND=noninteractive apt-get update
    _besedka_apt_updated=1
  fi
  besedka_as_root env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}" </dev/null
}

# What every build needs: compiler, CMake, the Qt Widgets headers, XXH3, RapidJSON, zlib
# (the chat text of a .zip export), libedit (the line editor of besedka-term), OpenSSL
# (TLS to IRC servers), and for besedka-bot libcurl, toml++ and pkg-config (which finds
# toml++); python3 and openssl run its end-to-end tests (a Bot API stand-in, a
# certificate authority made at test time).
BESEDKA_BUILD_PACKAGES=(cmake g++ make qt6-base-dev libgl-dev libxxhash-dev rapidjson-dev
                        zlib1g-dev libedit-dev libssl-dev libcurl4-openssl-dev
                        libtomlplusplus-dev pkg-config python3 openssl)

# What building the Windows programs and testing them under Wine needs: the MinGW-w64 cross
# compiler, Wine with its fonts and its preloader (see cmake/windows.cmake), NSIS for the
# installer, GoogleTest's sources, zlib built for MinGW, the Russian locale, and a virtual
# screen for the window.
BESEDKA_WINDOWS_PACKAGES=(mingw-w64 g++-mingw-w64-x86-64-posix wine wine64 wine64-preloader
                          fonts-wine nsis googletest libxxhash-dev rapidjson-dev
                          libz-mingw-w64-dev locales xvfb xauth x11-utils)

# Makes a locale such as ru_RU.UTF-8 unless it is installed (needs the package locales).
besedka_need_locale() {
  local name="$1" language="${1%%.*}" charset="${1#*.}"
  # locale -a spells ru_RU.UTF-8 as ru_RU.utf8.
  if locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]' | tr -d '-' |
     grep -qx "$(printf '%s' "$name" | tr '[:upper:]' '[:lower:]' | tr -d '-')"; then
    return 0
  fi
  besedka_say "making the locale $name"
  besedka_as_root localedef -i "$language" -f "$charset" "$name"
}

besedka_jobs() {
  nproc 2>/dev/null || echo 2
}
