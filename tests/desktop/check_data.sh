#!/usr/bin/env bash
# check_data.sh KIND FILE...: checks one of the data files the desktop reads
# with the tool the desktop itself uses. Exit status 77 (skipped) when that
# tool is not installed.
set -euo pipefail

need() {
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "$tool is not installed: skipped"
      exit 77
    fi
  done
}

# Fails when the command fails or prints anything matching PATTERN.
quiet() {
  local pattern=$1
  shift
  local out status=0
  out=$("$@" 2>&1) || status=$?
  echo "$out"
  [ "$status" -eq 0 ] && ! grep -Eq "$pattern" <<<"$out"
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

case $1 in
  desktop)
    # Hints (a category that could be more specific) are not faults.
    need desktop-file-validate
    quiet 'error|warning' desktop-file-validate "$2"
    ;;
  metainfo)
    # Warnings fail validation too; --no-net leaves the screenshot's address
    # unfetched.
    need appstreamcli
    appstreamcli validate --no-net "$2"
    ;;
  mime)
    # The type registers the glob, and the desktop entry opens that type.
    need update-mime-database update-desktop-database
    mkdir -p "$scratch/mime/packages" "$scratch/applications"
    cp "$2" "$scratch/mime/packages/quillbox.xml"
    quiet . env XDG_DATA_DIRS="$scratch" update-mime-database "$scratch/mime"
    grep -Fx "50:application/x-quillbox-container:*.sec" "$scratch/mime/globs2"
    cp "$3" "$scratch/applications/quillbox.desktop"
    update-desktop-database "$scratch/applications"
    grep -Fx "application/x-quillbox-container=quillbox.desktop;" \
      "$scratch/applications/mimeinfo.cache"
    ;;
  manual)
    # -ww: every warning groff knows; any output is a fault.
    need groff
    quiet . groff -man -ww -z -Tutf8 "$2"
    ;;
  *)
    echo "unknown kind: $1" >&2
    exit 2
    ;;
esac
