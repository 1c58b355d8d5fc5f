#!/bin/sh
# Runs a window test as a screen reader on Linux meets the window: on a
# virtual X display, with an assistive-technology bus that Qt is told to
# serve. Exits 77 (skipped) where Xvfb, D-Bus or the bus launcher is missing.
set -eu
launcher=
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  if [ -x "$candidate" ]; then
    launcher=$candidate
    break
  fi
done
if [ -z "$launcher" ] || ! command -v xvfb-run >/dev/null 2>&1 ||
  ! command -v xauth >/dev/null 2>&1 || ! command -v dbus-run-session >/dev/null 2>&1; then
  echo "skipped: needs xvfb-run, xauth, dbus-run-session and at-spi-bus-launcher"
  exit 77
fi
# Qt serves the bus only when a screen reader says so, unless told always to.
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# shellcheck disable=SC2016
exec dbus-run-session -- sh -c '
  "$1" &
  launcher_pid=$!
  shift
  status=0
  xvfb-run -a "$@" || status=$?
  kill "$launcher_pid" 2>/dev/null || true
  exit "$status"
' sh "$launcher" "$@"
