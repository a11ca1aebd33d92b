#!/usr/bin/env bash
# Runs plaintext_check_measure on a few hundred real files of this machine (text,
# compressed archives, images, fonts, executables, libraries, documents and
# whatever else lies in /usr/share without an extension): how many of them the
# plaintext check verifies, leaves unverified or calls noise, and the verdicts
# on their containers opened under wrong passwords; then the rates the
# compressed-stream and document checks rest on.
#   tools/measure_plaintext_check.sh [BUILD_DIR]   (default: build)
set -euo pipefail
build="${1:-build}"
seed() { yes 2>/dev/null; }
pick() {  # pick COUNT find-arguments...
  local count="$1"
  shift
  find "$@" -type f -size +0c 2>/dev/null | sort | shuf -n "$count" --random-source=<(seed) || true
}
{
  pick 40 /usr/share/doc -name copyright
  pick 30 /usr/lib /usr/share \( -name '*.py' -o -name '*.txt' -o -name '*.html' \)
  pick 30 /usr/share \( -name '*.xml' -o -name '*.json' -o -name '*.svg' \)
  pick 80 /usr/share /usr/lib -name '*.gz'
  pick 30 /usr/share /usr/lib \( -name '*.jar' -o -name '*.zip' \)
  pick 60 /usr/share /usr/lib -name '*.png'
  pick 30 /usr/share /usr/lib \( -name '*.jpg' -o -name '*.gif' -o -name '*.ico' \)
  pick 25 /usr/share /usr/lib \( -name '*.ttf' -o -name '*.woff' -o -name '*.pdf' \)
  pick 20 /usr/share /usr/lib \( -name '*.otf' -o -name '*.woff2' -o -name '*.xz' -o -name '*.bz2' -o -name '*.zst' \)
  pick 60 /usr/bin
  pick 60 /usr/lib -name '*.so*'
  pick 30 /usr/share /usr/lib -name '*.mo'
  pick 30 /usr/lib -name '*.pyc'
  pick 15 /usr/share /usr/lib \( -name '*.bin' -o -name '*.dat' -o -name '*.db' -o -name '*.br' \)
  pick 60 /usr/share -not -name '*.*'
} | sort -u | tr '\n' '\0' | xargs -0 "$build/tools/plaintext_check_measure"
# The rates the compressed-stream checks rest on, from random bytes.
"$build/tools/plaintext_check_measure" --deflate 1000000
# How often a short document opens as clean text under wrong passwords, and the
# length from which that chance is below 2^-32.
"$build/tools/plaintext_check_measure" --documents 2000
