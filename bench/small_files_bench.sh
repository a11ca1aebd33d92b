#!/usr/bin/env bash
# Folder figures on 1,000 files of 1-16 KiB (half lines of text, half random
# bytes, the same files on every run), each against a loop of standard tools
# over the same files, file by file, measured in the same run (above 1 means
# quillbox-cli is faster):
#   small-files-1000          quillbox-cli -r encrypt against the safe loop:
#                             openssl enc, sync of its output, shred -u of the
#                             plain file
#   small-files-1000-age      the same against an age loop with a recipient
#                             key, which syncs nothing and removes the plain
#                             file without overwriting it
#   small-files-1000-decrypt  quillbox-cli -r decrypt against openssl enc -d
#                             and a sync of its output
# Every side's results are checked against the original files, so a side that
# quietly did less work cannot look fast.
# Called by scripts/bench; QUILLBOX_BUILD_DIR names the build folder (build by
# default). The files are made in a scratch folder under TMPDIR (else /tmp)
# and removed at the end. QUILLBOX_SMALL_FILES changes the count (1000).
set -euo pipefail
cd "$(dirname "$0")/.."

build="${QUILLBOX_BUILD_DIR:-build}"
cmake --build "$build" --target quillbox-cli >/dev/null
cli="$(cd "$build" && pwd)/quillbox-cli"
count="${QUILLBOX_SMALL_FILES:-1000}"

for tool in openssl age age-keygen shred sha256sum; do
  command -v "$tool" >/dev/null || {
    echo "small-files bench: $tool is missing (scripts/setup installs it)" >&2
    exit 1
  }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/small-files-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'benchmark password\n' >pw
age-keygen -o age.key 2>/dev/null
recipient=$(age-keygen -y age.key)

now_ns() { date +%s%N; }
elapsed() { awk -v s="$1" -v e="$(now_ns)" 'BEGIN { printf "%.3f", (e - s) / 1e9 }'; }
ratio() { awk -v peer="$1" -v ours="$2" 'BEGIN { printf "%.2f", peer / ours }'; }

# The file set, fixed by its seeds: the random half is cut from an AES-CTR
# stream under a constant key, the text half from lines of words drawn by a
# seeded generator. Sizes are uniform over 1-16 KiB.
stream_bytes=$((count * 16 * 1024))
openssl enc -aes-256-ctr -nosalt -K "$(printf '%064d' 18)" -iv "$(printf '%032d' 0)" \
  -in /dev/zero 2>/dev/null | head -c "$stream_bytes" >random.stream || true
awk -v n="$stream_bytes" 'BEGIN {
  srand(18)
  split("the of and a to in is that it was for on are as with his they at be this from " \
        "have or by one had not but what all were when we there can an your which their", w, " ")
  while (total < n) {
    line = ""
    k = 4 + int(rand() * 10)
    for (i = 0; i < k; i++) line = line (i ? " " : "") w[1 + int(rand() * 40)]
    print line
    total += length(line) + 1
  }
}' >text.stream

mkdir orig
awk -v n="$count" 'BEGIN {
  srand(1018)
  for (i = 0; i < n; i++) {
    size = 1024 + int(rand() * 15 * 1024 + 0.5)
    print i, size, int(rand() * (15 * 1024 * n))
  }
}' | while read -r i size offset; do
  if ((i % 2)); then
    dd if=random.stream of="orig/$(printf 'file%04d.bin' "$i")" bs=64K iflag=skip_bytes,count_bytes \
      skip="$offset" count="$size" status=none
  else
    dd if=text.stream of="orig/$(printf 'file%04d.txt' "$i")" bs=64K iflag=skip_bytes,count_bytes \
      skip="$offset" count="$size" status=none
  fi
done
rm random.stream text.stream
(cd orig && sha256sum -- *) >orig.sums
sync

# fresh NAME: a copy of the original files in NAME, on the device.
fresh() {
  rm -rf "$1"
  cp -r orig "$1"
  sync
}

# same_as_orig DIR SUFFIX: whether DIR holds every original file, restored
# under its name followed by SUFFIX.
same_as_orig() {
  local dir=$1 suffix=$2 sum name
  while read -r sum name; do
    printf '%s  %s\n' "$sum" "$dir/$name$suffix"
  done <orig.sums | sha256sum --quiet -c - >/dev/null
}

# count_files DIR PATTERN: how many files in DIR match the pattern.
count_files() { find "$1" -maxdepth 1 -type f -name "$2" | wc -l; }

# all_encrypted DIR PATTERN: whether DIR holds one output matching the pattern
# for each original file and nothing else (every plain file gone).
all_encrypted() {
  [ "$(count_files "$1" "$2")" -eq "$count" ] && [ "$(count_files "$1" '*')" -eq "$count" ]
}

fail() {
  echo "small-files bench: $*" >&2
  exit 1
}

peer_encrypt_safe() {
  local f
  for f in peer/*; do
    openssl enc -aes-256-cbc -pbkdf2 -iter 1000 -pass file:pw -in "$f" -out "$f.enc"
    sync "$f.enc"
    shred -u "$f"
  done
}
peer_encrypt_age() {
  local f
  for f in age/*; do
    age -r "$recipient" -o "$f.age" "$f"
    rm "$f"
  done
}
peer_decrypt() {
  local f
  for f in peer/*.enc; do
    openssl enc -d -aes-256-cbc -pbkdf2 -iter 1000 -pass file:pw -in "$f" -out "${f%.enc}"
    sync "${f%.enc}"
  done
}

# Encryption: the safe loop, then ours on the same files.
fresh peer
start=$(now_ns)
peer_encrypt_safe
peer_enc=$(elapsed "$start")
all_encrypted peer '*.enc' || fail "the openssl loop did not encrypt every file"

fresh ours
start=$(now_ns)
"$cli" --password-file pw -r encrypt ours >/dev/null 2>&1 || fail "quillbox-cli -r encrypt failed"
ours_enc=$(elapsed "$start")
all_encrypted ours '*.sec' || fail "quillbox-cli -r encrypt did not encrypt every file"

# The age loop, with the same files and nothing synced.
fresh age
start=$(now_ns)
peer_encrypt_age
age_enc=$(elapsed "$start")
all_encrypted age '*.age' || fail "the age loop did not encrypt every file"
rm -rf age
sync

# Decryption of what each side encrypted above. Ours keeps the containers it
# cannot verify (short texts, random bytes) beside their outputs, and writes
# the random ones only when told to.
start=$(now_ns)
peer_decrypt
peer_dec=$(elapsed "$start")
same_as_orig peer "" || fail "the openssl loop did not restore every file"

sync
start=$(now_ns)
# Exit status 3 says some containers were kept unverified, as expected here.
status=0
"$cli" --password-file pw -r --keep-random-output decrypt ours >/dev/null 2>&1 || status=$?
ours_dec=$(elapsed "$start")
[ "$status" -eq 0 ] || [ "$status" -eq 3 ] || fail "quillbox-cli -r decrypt failed (exit status $status)"
same_as_orig ours "" || fail "quillbox-cli -r decrypt did not restore every file"

echo "small files, ${count} of 1-16 KiB: encrypt openssl+sync+shred ${peer_enc} s, age ${age_enc} s," \
  "ours ${ours_enc} s; decrypt openssl+sync ${peer_dec} s, ours ${ours_dec} s"
echo "small-files-${count} $(ratio "$peer_enc" "$ours_enc")"
echo "small-files-${count}-age $(ratio "$age_enc" "$ours_enc")"
echo "small-files-${count}-decrypt $(ratio "$peer_dec" "$ours_dec")"
