# The window manager of the screenshot sessions (sourced, not run): openbox
# on the virtual display, to frame the windows.
# shellcheck shell=bash

# Starts openbox and sets wm to its process id. It is up once it has
# claimed the screen; one that could not reach the display yet is started
# again.
start_window_manager() {
  wm=
  for _ in 1 2 3; do
    openbox >/dev/null 2>&1 &
    wm=$!
    for _ in $(seq 50); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
      kill -0 "$wm" 2>/dev/null || break
      sleep 0.1
    done
    kill "$wm" 2>/dev/null || true
    wm=
  done
  echo "openbox did not start" >&2
  return 1
}
