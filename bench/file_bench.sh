#!/usr/bin/env bash
# File-level figures on a 1 GiB file, each against the usual tool measured in
# the same run (above 1 means quillbox-cli is faster):
#   file-encrypt   openssl enc -aes-256-cbc -pbkdf2 -iter 1000, then sync of
#                  its output, against quillbox-cli encrypt (which flushes the
#                  container and the overwritten plain file itself)
#   file-decrypt   the same for decryption
#   secure-delete  shred -n 1 -u against quillbox-cli --yes shred
#   disk-limit     quillbox-cli encrypt's time divided by that of dd writing
#                  twice the file with conv=fdatasync: encryption writes the
#                  container and overwrites the plain file, both flushed, so
#                  the device's speed puts the floor near 1 (lower is better:
#                  1 means nothing but the writing costs time)
#   peak-rss-mib   the peak resident memory of quillbox-cli encrypt
# Each figure is the median of its ratios over several rounds (3 by default,
# QUILLBOX_FILE_BENCH_ROUNDS changes it); a round measures every pair back to
# back, so that a shared disk's slow spells fall on both sides of a ratio
# rather than on one figure.
# Called by scripts/bench; QUILLBOX_BUILD_DIR names the build folder (build by
# default). The file is made in a scratch folder under TMPDIR (else /tmp),
# where decryption stages its output too, and removed at the end.
# QUILLBOX_FILE_BENCH_MIB changes the file size (1024 by default).
set -euo pipefail
cd "$(dirname "$0")/.."

build="${QUILLBOX_BUILD_DIR:-build}"
cmake --build "$build" --target quillbox-cli >/dev/null
cli="$(cd "$build" && pwd)/quillbox-cli"
size_mib="${QUILLBOX_FILE_BENCH_MIB:-1024}"
rounds="${QUILLBOX_FILE_BENCH_ROUNDS:-3}"

work=$(mktemp -d "${TMPDIR:-/tmp}/file-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'benchmark password\n' >pw

# now_ns: the wall clock in nanoseconds.
now_ns() { date +%s%N; }

# elapsed START_NS: seconds since START_NS.
elapsed() { awk -v s="$1" -v e="$(now_ns)" 'BEGIN { printf "%.3f", (e - s) / 1e9 }'; }

# seconds COMMAND...: runs the command, prints its wall time in seconds.
seconds() {
  local start
  start=$(now_ns)
  "$@" >/dev/null 2>&1
  elapsed "$start"
}

ratio() { awk -v peer="$1" -v ours="$2" 'BEGIN { printf "%.2f", peer / ours }'; }

# median VALUE...: the middle value (the mean of the two middle ones).
median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 }
    END { if (NR % 2) printf "%.2f", v[(NR + 1) / 2]; else printf "%.2f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# peak_rss_kib COMMAND...: runs the command and prints its peak resident set.
peak_rss_kib() {
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f '%M' -o rss "$@" >/dev/null 2>&1
    tail -n 1 rss
    return
  fi
  # Without GNU time: watch the high-water mark until the process ends.
  "$@" >/dev/null 2>&1 &
  local pid=$! peak=0 now
  while now=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status" 2>/dev/null); do
    [ -n "$now" ] && [ "$now" -gt "$peak" ] && peak=$now
    sleep 0.01
  done
  wait "$pid" || true
  echo "$peak"
}

# Freshly booted virtual machines pay dearly for the first touch of a memory
# page, so whichever tool ran second would write into untouched page cache.
# Writing and removing a scratch file before each step hands both tools pages
# that have been used before.
recycle_pages() {
  head -c "$((3 * size_mib * 1024 * 1024))" /dev/zero >scratch
  rm scratch
  sync
}

peer_encrypt() {
  openssl enc -aes-256-cbc -pbkdf2 -iter 1000 -pass file:pw -in plain.dat -out peer.enc
  sync peer.enc
}
peer_decrypt() {
  openssl enc -d -aes-256-cbc -pbkdf2 -iter 1000 -pass file:pw -in peer.enc -out peer.dec
  sync peer.dec
}

# make_plain: lines of text rather than noise, so that decryption takes its
# ordinary path.
make_plain() {
  { yes "a line of plain text that stands for the contents of a large file" || true; } |
    head -c "$((size_mib * 1024 * 1024))" >plain.dat
  sync
}

encrypt_ratios=() decrypt_ratios=() delete_ratios=() disk_ratios=()
for ((round = 1; round <= rounds; round++)); do
  make_plain
  recycle_pages
  peer_enc=$(seconds peer_encrypt)
  sync
  start=$(now_ns)
  rss=$(peak_rss_kib "$cli" --password-file pw encrypt plain.dat)
  ours_enc=$(elapsed "$start")
  [ -f plain.qng.sec ] || { echo "quillbox-cli encrypt failed" >&2; exit 1; }
  recycle_pages
  disk=$(seconds dd if=/dev/zero of=disk.dat bs=1M count="$((2 * size_mib))" conv=fdatasync)
  rm disk.dat
  recycle_pages
  peer_dec=$(seconds peer_decrypt)
  sync
  ours_dec=$(seconds "$cli" --password-file pw decrypt plain.qng.sec)
  [ -f plain.dat ] && [ ! -e plain.qng.sec ] || { echo "quillbox-cli decrypt failed" >&2; exit 1; }
  recycle_pages
  peer_del=$(seconds shred -n 1 -u peer.dec)
  sync
  ours_del=$(seconds "$cli" --yes shred plain.dat)
  [ ! -e plain.dat ] || { echo "quillbox-cli shred failed" >&2; exit 1; }
  rm -f peer.enc

  echo "file level, ${size_mib} MiB, round ${round}: encrypt openssl ${peer_enc} s / ours ${ours_enc} s;" \
    "decrypt openssl ${peer_dec} s / ours ${ours_dec} s; delete shred ${peer_del} s / ours ${ours_del} s;" \
    "dd of $((2 * size_mib)) MiB with fdatasync ${disk} s"
  encrypt_ratios+=("$(ratio "$peer_enc" "$ours_enc")")
  decrypt_ratios+=("$(ratio "$peer_dec" "$ours_dec")")
  delete_ratios+=("$(ratio "$peer_del" "$ours_del")")
  disk_ratios+=("$(ratio "$ours_enc" "$disk")")
done

echo "file-encrypt $(median "${encrypt_ratios[@]}")"
echo "file-decrypt $(median "${decrypt_ratios[@]}")"
echo "secure-delete $(median "${delete_ratios[@]}")"
echo "disk-limit $(median "${disk_ratios[@]}")"
echo "peak-rss-mib $(awk -v k="$rss" 'BEGIN { printf "%.1f", k / 1024 }')"
