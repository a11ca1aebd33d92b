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
  file-managers)
    # file-managers DIR: the context-menu entries. Thunar's are desktop
    # entries its own validator reads; Dolphin's, Nemo's and Caja's formats
    # have no validator in Debian, so the checker reads them as those file
    # managers do, and runs the GNOME Files extension against stand-ins.
    need desktop-file-validate python3
    for entry in "$2"/thunar-*.desktop; do
      quiet 'error|warning' desktop-file-validate "$entry"
    done
    python3 "$(dirname "$0")/check_file_managers.py" "$2"
    ;;
  completions)
    # completions PROGRAM BASH_SCRIPT ZSH_SCRIPT: every long option and every
    # command that PROGRAM --help lists is offered by both scripts, and bash
    # completes commands and options as a user would see them.
    need bash zsh
    [ -f /usr/share/bash-completion/bash_completion ] ||
      { echo "bash-completion is not installed: skipped"; exit 77; }
    bash_script=$3
    help=$("$2" --help)
    options=$(grep -oE -- '--[a-z][a-z-]+' <<<"$help" | sort -u)
    commands="encrypt decrypt verify shred seal open"
    fail=0
    for word in $options $commands; do
      for script in "$3" "$4"; do
        grep -qw -- "$word" "$script" || { echo "$script does not offer $word"; fail=1; }
      done
    done
    complete_line() {
      bash -c 'source /usr/share/bash-completion/bash_completion; source "$1"; shift
               COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
               _quillbox_cli quillbox-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
               printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' _ "$bash_script" "$@"
    }
    got=$(complete_line quillbox-cli "")
    [ "$got" = "decrypt encrypt open seal shred verify " ] || { echo "commands: got '$got'"; fail=1; }
    got=$(complete_line quillbox-cli decrypt --re)
    [ "$got" = "--recursive " ] || { echo "decrypt --re: got '$got'"; fail=1; }
    got=$(complete_line quillbox-cli --yes se)
    [ "$got" = "seal " ] || { echo "--yes se: got '$got'"; fail=1; }
    zsh -n "$4" || fail=1
    exit $fail
    ;;
  *)
    echo "unknown kind: $1" >&2
    exit 2
    ;;
esac
