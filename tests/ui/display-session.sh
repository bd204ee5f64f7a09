#!/usr/bin/env bash
# Runs a window test against a display server of its own:
#   display-session.sh x11 TEST [ARGS...]      Xvfb with the openbox window manager, QT_QPA_PLATFORM=xcb
#   display-session.sh wayland TEST [ARGS...]  a headless weston, QT_QPA_PLATFORM=wayland
# Exits 77 (ctest's skip) with the reason where a tool is missing. The
# servers and the window manager are stopped whatever way the test ends.
set -uo pipefail

skip() { echo "SKIP: $*"; exit 77; }
kind=$1; shift

dir=$(mktemp -d "${TMPDIR:-/tmp}/newton-gauss-display.XXXXXX")
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  rm -rf "$dir"
}
trap cleanup EXIT
chmod 700 "$dir"
export XDG_RUNTIME_DIR=$dir HOME=$dir
unset WAYLAND_DISPLAY DISPLAY

# Waits up to 20 s for `condition` (a command) to hold.
wait_for() {
  local i
  for ((i = 0; i < 200; i++)); do "$@" && return 0; sleep 0.1; done
  return 1
}

case "$kind" in
  x11)
    for tool in Xvfb openbox xdotool xprop; do
      command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/packages lists its package)"
    done
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
    pids+=($!)
    wait_for test -s "$dir/display" || { cat "$dir/xvfb.log"; echo "Xvfb did not start"; exit 1; }
    export DISPLAY=":$(head -n1 "$dir/display")"
    openbox --sm-disable >"$dir/openbox.log" 2>&1 &
    pids+=($!)
    wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    wait_for wm_ready || { cat "$dir/openbox.log"; echo "openbox did not start"; exit 1; }
    export QT_QPA_PLATFORM=xcb
    ;;
  wayland)
    command -v weston >/dev/null || skip "weston is not installed (scripts/packages lists it)"
    plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
    ls "$plugins"/platforms/libqwayland-*.so >/dev/null 2>&1 || skip "Qt's Wayland platform is not installed (qt6-wayland)"
    weston --backend=headless-backend.so --socket=wayland-test --idle-time=0 --width=1280 --height=1024 \
      >"$dir/weston.log" 2>&1 &
    pids+=($!)
    wait_for test -S "$dir/wayland-test" || { cat "$dir/weston.log"; echo "weston did not start"; exit 1; }
    export WAYLAND_DISPLAY=wayland-test QT_QPA_PLATFORM=wayland
    # Under AddressSanitizer: the Mesa driver that Qt's Wayland platform
    # loads through EGL is unloaded before the leak check, and its frames
    # stop the quick unwinder; only a full unwind of an allocation reaches a
    # frame the leak suppressions can name.
    if [[ -n ${ASAN_OPTIONS:-} ]]; then export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"; fi
    ;;
  *) echo "usage: $0 x11|wayland TEST [ARGS...]" >&2; exit 2 ;;
esac

"$@"
rc=$?
exit $rc
