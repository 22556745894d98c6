#!/usr/bin/env bash
# A day of a lab in one go: COUNT data files (copies of the sample with their
# meter numbers changed, default 500) exported to PDF once by one batch run
# (--output-dir, one worker process per processor) and once by COUNT separate
# runs of the program one after another, as a script calling it per file
# would. Prints the wall time of each and the files per second.
# Usage: bench/batch/run.sh [BUILD_DIR] (default build).
set -euo pipefail

build=${1:-build}
program="$(realpath "$build/app/vantor-protocol")"
count=${COUNT:-500}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

mkdir -p "$work/data" "$work/batch" "$work/single"
for ((i = 1; i <= count; i++)); do
  # Each file its own meter numbers, so no two protocols are the same.
  sed "s/^\(Counter[0-9]*\)=/\1=$i-/" examples/VantorProtocol.ini >"$work/data/meters-$i.ini"
done

seconds() { date +%s.%N; }

start=$(seconds)
"$program" --export pdf --output-dir "$work/batch" "$work"/data/*.ini
batch=$(echo "$(seconds) - $start" | bc)

start=$(seconds)
for file in "$work"/data/*.ini; do
  name=$(basename "$file" .ini)
  "$program" "$file" --export pdf --output "$work/single/$name.pdf"
done
single=$(echo "$(seconds) - $start" | bc)

[[ $(ls "$work/batch" | wc -l) -eq $count && $(ls "$work/single" | wc -l) -eq $count ]] ||
  { echo "not every file was written" >&2; exit 1; }
printf 'batch (--output-dir, %s workers): %6.1f s  %5.1f files/s\n' "$(nproc)" "$batch" "$(echo "$count / $batch" | bc -l)"
printf 'separate runs, one by one:    %6.1f s  %5.1f files/s\n' "$single" "$(echo "$count / $single" | bc -l)"
printf 'load after: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
