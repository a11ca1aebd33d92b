#!/usr/bin/env bash
# Runs a window test program on a headless Wayland compositor of its own:
#   run_on_wayland.sh PLATFORM_PLUGIN_FOLDER TEST_PROGRAM [ARGUMENTS...]
# Exits 77 (skipped, and says why) when the compositor or Qt's Wayland
# platform plugin is not installed.
set -uo pipefail

plugins="$1"
shift
if ! command -v weston >/dev/null; then
  echo "skipped: weston is not installed (scripts/setup installs it)"
  exit 77
fi
if ! ls "$plugins"/libqwayland-*.so >/dev/null 2>&1; then
  echo "skipped: Qt's Wayland platform plugin is not installed (scripts/setup installs qt6-wayland)"
  exit 77
fi

runtime=$(mktemp -d "${TMPDIR:-/tmp}/quillbox-wayland.XXXXXX")
chmod 700 "$runtime"
socket="quillbox-test-$$"
XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --socket="$socket" \
  --idle-time=0 --log="$runtime/weston.log" &
compositor=$!
trap 'kill "$compositor" 2>/dev/null; wait "$compositor" 2>/dev/null; rm -rf "$runtime"' EXIT

for _ in $(seq 100); do
  [ -S "$runtime/$socket" ] && break
  sleep 0.1
done
if [ ! -S "$runtime/$socket" ]; then
  echo "the compositor did not start:"
  cat "$runtime/weston.log"
  exit 1
fi

# A headless compositor has no seat (no keyboard, no pointer), and Qt 6.4's
# Wayland input context reads the seat's text input on every key the tests
# send: with none it crashes. The tests therefore use the input context a
# desktop without an input method uses.
env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland \
  QT_IM_MODULE=compose "$@"
