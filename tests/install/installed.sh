#!/usr/bin/env bash
# Checks of the installed program, run by ctest, by the Debian package's
# autopkgtest (debian/tests/, PREFIX /usr) and by scripts/package:
#   installed.sh tree PREFIX BUILD_DIR CMAKE    install into PREFIX and check every file
#   installed.sh files PREFIX                   check every file installed under PREFIX
#   installed.sh manpages PREFIX                the English and the Russian manual page format without a warning
#   installed.sh starts-offscreen PREFIX [DIR]  the executable starts and keeps running
#   installed.sh starts-x11 PREFIX [DIR]        on a virtual X display the window appears, F1 opens the guide, Alt+C closes both
#   installed.sh deb FILE                       the Debian package carries its dependencies and a stripped executable
# The program starts from DIR, or from an empty folder of its own.
set -uo pipefail

app_id=org.example.NewtonGauss
icon_sizes=(16 22 24 32 48 64 128 256)

fail() { echo "FAIL: $*" >&2; exit 1; }

# Width and height of a PNG, from its IHDR chunk.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }

tree() {
  local prefix=$1 build=$2 cmake=$3
  rm -rf "$prefix"
  "$cmake" --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install"
  files "$prefix"
}

files() {
  local prefix=$1
  local files=(
    bin/newton-gauss
    share/applications/$app_id.desktop
    share/metainfo/$app_id.metainfo.xml
    share/icons/hicolor/scalable/apps/$app_id.svg
    share/man/man1/newton-gauss.1.gz
    share/man/ru/man1/newton-gauss.1.gz
    share/doc/newton-gauss/README.md
    share/doc/newton-gauss/LICENSE
    share/doc/newton-gauss/copyright
    share/doc/newton-gauss/changelog.gz
    share/doc/newton-gauss/guide.ru.html
    share/doc/newton-gauss/docs/screenshot.png
  )
  for size in "${icon_sizes[@]}"; do files+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png"); done
  local f bad=0
  for f in "${files[@]}"; do
    [[ -s "$prefix/$f" ]] || { echo "missing or empty: $f" >&2; bad=1; }
  done
  [[ $bad -eq 0 ]] || fail "files missing under $prefix"
  [[ -x "$prefix/bin/newton-gauss" ]] || fail "bin/newton-gauss is not executable"
  for size in "${icon_sizes[@]}"; do
    f="$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    [[ "$(png_size "$f")" == "${size}x${size}" ]] || fail "$f is $(png_size "$f"), not ${size}x${size}"
  done
  # The menu entry names the installed executable and icon.
  local desktop="$prefix/share/applications/$app_id.desktop"
  grep -qx 'Exec=newton-gauss' "$desktop" || fail "the desktop entry does not run newton-gauss"
  grep -qx "Icon=$app_id" "$desktop" || fail "the desktop entry does not show the installed icon"
  grep -q '^Name\[ru\]=' "$desktop" && grep -q '^Comment\[ru\]=' "$desktop" || fail "no Russian name or comment"
  # The README's picture resolves beside the installed README.
  grep -q '(docs/screenshot.png)' "$prefix/share/doc/newton-gauss/README.md" || fail "README no longer shows docs/screenshot.png"
  gzip -t "$prefix/share/man/man1/newton-gauss.1.gz" "$prefix/share/man/ru/man1/newton-gauss.1.gz" "$prefix/share/doc/newton-gauss/changelog.gz" || fail "a .gz is broken"
  echo "installed under $prefix: ${#files[@]} files"
}

# The manual pages, English and Russian: the formatter has no warning, the
# NAME line parses for whatis, and each says what it should in its language.
manpages() {
  local prefix=$1 page warnings lang text
  for lang in en ru; do
    page=$prefix/share/man/man1/newton-gauss.1.gz
    [[ $lang == ru ]] && page=$prefix/share/man/ru/man1/newton-gauss.1.gz
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    [[ -z "$warnings" ]] || fail "man --warnings on $page: $warnings"
    lexgrog "$page" >/dev/null || fail "no whatis entry in $page"
    text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>&1)
    if [[ $lang == en ]]; then
      grep -q 'NEWTON_GAUSS_THREADS' <<<"$text" && grep -q '^EXIT STATUS' <<<"$text" || fail "$page lacks its environment or exit status"
    else
      grep -q '^ИМЯ' <<<"$text" && grep -q 'NEWTON_GAUSS_THREADS' <<<"$text" && grep -q '^КОД ВОЗВРАТА' <<<"$text" ||
        fail "$page is not the Russian page"
    fi
  done
  echo "manual pages under $prefix: en and ru, no warnings"
}

# Runs the installed executable from $start_dir, or else from an empty folder
# of its own, with the environment a desktop session gives it (a private
# runtime folder, a UTF-8 locale) and nothing of the build tree's.
start_dir=
run_installed() {
  local prefix=$1; shift
  local dir; dir=$(mktemp -d)
  (cd "${start_dir:-$dir}" && env -u LD_LIBRARY_PATH -u QT_PLUGIN_PATH -u LC_ALL -u LC_CTYPE LANG=C.UTF-8 XDG_RUNTIME_DIR="$dir" "$@" "$prefix/bin/newton-gauss")
  local rc=$?
  rm -rf "$dir"
  return $rc
}

starts_offscreen() {
  local prefix=$1 log; log=$(mktemp)
  # The program takes no command line and has no way to be told to quit but
  # its window; on the offscreen platform the test stops it from outside. A
  # start that fails or crashes ends before the TERM and shows in the status.
  run_installed "$prefix" QT_QPA_PLATFORM=offscreen timeout -s TERM 3 >"$log" 2>&1
  local rc=$?
  cat "$log"
  [[ $rc -eq 124 ]] || { rm -f "$log"; fail "newton-gauss ended on its own with status $rc before the TERM"; }
  # Qt warns on stderr when it misses a plugin, a font or a translation.
  [[ ! -s "$log" ]] || { rm -f "$log"; fail "newton-gauss wrote to its output"; }
  rm -f "$log"
  echo "newton-gauss ran on the offscreen platform from ${start_dir:-an empty folder} until stopped"
}

starts_x11() {
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" x11-session "$@"
}

# Inside the virtual display: wait for the window, close it by its own key.
x11_session() {
  local prefix=$1 log; log=$(mktemp)
  run_installed "$prefix" QT_QPA_PLATFORM=xcb >"$log" 2>&1 &
  local pid=$!
  local win
  win=$(timeout 30 xdotool search --sync --onlyvisible --name '^Form1$' | head -n1)
  [[ -n "$win" ]] || { kill "$pid" 2>/dev/null; cat "$log"; fail "the window Form1 did not appear"; }
  local class; class=$(xprop -id "$win" WM_CLASS 2>/dev/null)
  echo "window $win: $class"
  # F1 opens the guide in a window of its own; it must not keep the program
  # running once the main window closes.
  xdotool windowfocus --sync "$win" key --clearmodifiers F1
  local help
  help=$(timeout 30 xdotool search --sync --onlyvisible --name '^Справка$' | head -n1)
  [[ -n "$help" ]] || { kill "$pid" 2>/dev/null; cat "$log"; fail "F1 did not open the window Справка"; }
  echo "F1 opened the guide, window $help"
  xdotool windowfocus --sync "$win" key --clearmodifiers alt+c
  local rc waited=0
  while kill -0 "$pid" 2>/dev/null && (( waited < 100 )); do sleep 0.1; waited=$((waited + 1)); done
  if kill -0 "$pid" 2>/dev/null; then kill "$pid"; cat "$log"; fail "Alt+C did not close the program"; fi
  wait "$pid"; rc=$?
  cat "$log"
  [[ $rc -eq 0 ]] || fail "newton-gauss exited with status $rc"
  [[ ! -s "$log" ]] || fail "newton-gauss wrote to its output"
  # The menu entry's StartupWMClass lets the desktop match the window to it.
  [[ "$class" == *'"newton-gauss"'* ]] || fail "WM_CLASS $class does not name newton-gauss"
  rm -f "$log"
  echo "the window appeared from ${start_dir:-an empty folder} and Alt+C closed it with status 0"
}

deb() {
  local deb=$1
  [[ -f "$deb" ]] || fail "no package $deb"
  local depends; depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  # The libraries come from the executable's links, by the names of the
  # release it was built on (Debian 13 adds t64 to some); the translations it
  # loads are named by hand.
  local names pkg
  names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
  for pkg in 'libqt6widgets6(t64)?' 'libqcustomplot2\.1-qt6(t64)?' libmpfr6 libc6 qt6-translations-l10n; do
    grep -Eqx -- "$pkg" <<<"$names" || fail "Depends lacks $pkg"
  done
  local field
  for field in Maintainer Section Description Installed-Size; do
    [[ -n "$(dpkg-deb -f "$deb" "$field")" ]] || fail "no $field field"
  done
  local stage; stage=$(mktemp -d)
  dpkg-deb -x "$deb" "$stage"
  # The pages and the guide the package adds to what the executable carries.
  local doc
  for doc in usr/share/man/man1/newton-gauss.1.gz usr/share/man/ru/man1/newton-gauss.1.gz usr/share/doc/newton-gauss/guide.ru.html; do
    [[ -s "$stage/$doc" ]] || { rm -rf "$stage"; fail "the package lacks /$doc"; }
  done
  file "$stage/usr/bin/newton-gauss" | grep -q ', stripped' || { rm -rf "$stage"; fail "the packaged executable is not stripped"; }
  # Installed-Size covers at least the bytes of the files.
  local bytes; bytes=$(find "$stage" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
  rm -rf "$stage"
  (( $(dpkg-deb -f "$deb" Installed-Size) * 1024 >= bytes )) || fail "Installed-Size is below the $bytes bytes of the files"
  echo "$deb: checked"
}

case "${1:-}" in
  starts-offscreen|starts-x11|x11-session) start_dir=${3:-} ;;
esac
case "${1:-}" in
  tree) shift; tree "$@" ;;
  files) shift; files "$@" ;;
  manpages) shift; manpages "$@" ;;
  starts-offscreen) shift; starts_offscreen "$@" ;;
  starts-x11) shift; starts_x11 "$@" ;;
  x11-session) shift; x11_session "$@" ;;
  deb) shift; deb "$@" ;;
  *) echo "usage: $0 tree|files|manpages|starts-offscreen|starts-x11|deb ..." >&2; exit 2 ;;
esac
