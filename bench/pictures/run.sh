#!/usr/bin/env bash
# Times the whole program exporting the protocol of the sample data file as
# each picture format at 96, 300 and 600 dpi, and once saving the prepared
# report only (the baseline: everything but the picture). Each figure is the
# median of RUNS runs of /usr/bin/time -v: elapsed time and peak resident
# memory. Usage: bench/pictures/run.sh [BUILD_DIR] (default build).
set -euo pipefail

build=${1:-build}
program="$build/app/vantor-protocol"
data=examples/VantorProtocol.ini
runs=${RUNS:-5}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export QT_QPA_PLATFORM=offscreen

# Prints "seconds kilobytes" of one run.
measure() {
  /usr/bin/time -v "$@" 2>"$out/time" >/dev/null
  awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = t[n] + (n > 1 ? t[n-1] * 60 : 0) }
              /Maximum resident set size/ { kb = $2 }
              END { printf "%.2f %d\n", s, kb }' "$out/time"
}

# Median time and median peak memory of $runs runs.
median() {
  for ((i = 0; i < runs; i++)); do measure "$@"; done >"$out/runs"
  local middle=$(((runs + 1) / 2))
  local seconds kilobytes
  seconds=$(cut -d' ' -f1 "$out/runs" | sort -n | sed -n "${middle}p")
  kilobytes=$(cut -d' ' -f2 "$out/runs" | sort -n | sed -n "${middle}p")
  printf '%s s  %d MiB' "$seconds" $((kilobytes / 1024))
}

printf '%-9s %s\n' "baseline" "$(median "$program" "$data" --save "$out/protocol.fp3")"
for format in bmp jpeg tiff gif png; do
  for dpi in 96 300 600; do
    printf '%-9s %4s dpi  %s\n' "$format" "$dpi" \
      "$(median "$program" "$data" --export "$format" --output "$out/p.$format" --dpi "$dpi")"
  done
done
