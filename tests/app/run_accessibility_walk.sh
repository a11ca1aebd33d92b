#!/usr/bin/env bash
# Starts the window under a virtual X server with a session bus and the
# accessibility bus, then walks its accessibility tree (accessibility_walk.py):
#   run_accessibility_walk.sh WINDOW_PROGRAM [ARGUMENTS...]
# Exits 77 (skipped, and says why) when a package it needs is missing.
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
launcher=/usr/libexec/at-spi-bus-launcher
# Debian's own interpreter, which has the AT-SPI bindings.
python=/usr/bin/python3
for need in xvfb-run dbus-run-session "$launcher" "$python"; do
  if ! command -v "$need" >/dev/null; then
    echo "skipped: $need is not installed (scripts/setup installs it)"
    exit 77
  fi
done
if ! "$python" -c "import pyatspi" 2>/dev/null; then
  echo "skipped: python3-pyatspi is not installed (scripts/setup installs it)"
  exit 77
fi

runtime=$(mktemp -d "${TMPDIR:-/tmp}/quillbox-a11y.XXXXXX")
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" HOME="$runtime"

dbus-run-session -- env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1280x800x24" \
  bash -c '
    "$1" --launch-immediately >/dev/null 2>&1 &
    launcher=$!
    sleep 1
    shift
    python=$1 walk=$2
    shift 2
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@" >/dev/null 2>&1 &
    window=$!
    "$python" "$walk" "Quillbox L"
    status=$?
    kill "$window" "$launcher" 2>/dev/null
    wait "$window" 2>/dev/null
    exit "$status"' walk "$launcher" "$python" "$here/accessibility_walk.py" "$@" 2>&1 |
  grep -v "^dbus-daemon\|Failed to set fd limit\|XDG_RUNTIME_DIR"
