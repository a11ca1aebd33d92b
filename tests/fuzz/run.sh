#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz) and runs each one in turn on a
# scratch copy of its seed corpus, for SECONDS each (default 60). A crash, a
# sanitizer report or a failed check stops that target; the run goes on with
# the others, prints the input that did it as a hex dump, and exits 1.
#   tests/fuzz/run.sh [SECONDS] [TARGET...]
# Targets: plaintext_check hidden_names document container.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(plaintext_check hidden_names document container)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j2

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=()
for target in "${targets[@]}"; do
  corpus="$work/$target/corpus"
  artifacts="$work/$target/artifacts"
  mkdir -p "$corpus" "$artifacts"
  cp tests/fuzz/corpus/"$target"/* "$corpus"/
  echo "== fuzz_$target for ${seconds}s"
  if ! build-fuzz/tests/fuzz/fuzz_"$target" "$corpus" -max_total_time="$seconds" \
      -print_final_stats=1 -artifact_prefix="$artifacts/" \
      >"$work/$target.log" 2>&1; then
    failed+=("$target")
    tail -n 60 "$work/$target.log"
    for input in "$artifacts"/*; do
      [ -e "$input" ] || continue
      echo "-- reproducer $(basename "$input"), $(stat -c %s "$input") bytes, in hex (xxd -r -p"
      echo "   turns it back into the file; build-fuzz/tests/fuzz/fuzz_$target FILE replays it):"
      od -An -v -tx1 "$input" | tr -d ' \n' | fold -w 64
      echo
    done
  else
    grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::peak_rss_mb)' "$work/$target.log" || true
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}" >&2
  exit 1
fi
echo "fuzzing: ${#targets[@]} targets ran ${seconds}s each without a finding"
