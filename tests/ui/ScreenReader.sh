#!/usr/bin/env bash
# ScreenReader.py in a session bus of its own with the accessibility bus
# (at-spi2-core), under display-session.sh x11. Exits 77 with the reason
# where a tool is missing.
set -uo pipefail
skip() { echo "SKIP: $*"; exit 77; }
command -v dbus-run-session >/dev/null || skip "dbus-run-session is not installed (dbus-daemon)"
launcher=
for f in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [[ -x $f ]] && launcher=$f
done
[[ -n $launcher ]] || skip "at-spi2-core is not installed (scripts/packages lists it)"
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
  skip "AT-SPI's Python binding is missing (python3-gi, gir1.2-atspi-2.0; scripts/packages lists them)"
exec dbus-run-session -- /usr/bin/python3 "$(dirname "$0")/ScreenReader.py" "$@"
