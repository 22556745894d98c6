#!/bin/bash
# Runs the whole program on rows.fr3 (ROWS rows, 40 to a page) and ReportLab
# on the same rows, PAIRS pairs in turn, each under /usr/bin/time -v, and
# prints per pair the wall time and peak resident memory of both and the
# ratio of the peer's time to the program's; then the median and the
# smallest ratio. ROWS "protocol" runs the one-page protocol of the sample
# data file against ReportLab's one-page table (40 rows) instead.
#   bench/rows/run.sh [ROWS|protocol] [PAIRS] [extra program options...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
rows=${1:-40000}
pairs=${2:-5}
shift $(( $# < 2 ? $# : 2 ))
program=${PROGRAM:-$here/../../build/app/vantor-protocol}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ "$rows" = protocol ]; then
    input=("$here/../../examples/VantorProtocol.ini")
    rows=40
else
    sed "s/RowCount=\"40000\"/RowCount=\"$rows\"/" "$here/rows.fr3" > "$work/rows.fr3"
    input=(--template "$work/rows.fr3")
fi

# Wall time in seconds and peak resident set in MiB from time -v's report.
measure() {
    local log=$1
    shift
    /usr/bin/time -v -o "$log" "$@" > /dev/null 2> "$log.err"
    awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + t[i] }
                /Maximum resident set size/ { m = $2 / 1024 }
                END { printf "%.2f %.1f\n", s, m }' "$log"
}

echo "rows $rows, $(( (rows + 39) / 40 )) pages; $(uptime | sed 's/.*load/load/')"
printf "%-5s %10s %10s %10s %10s %7s\n" pair "ours s" "ours MiB" "peer s" "peer MiB" ratio
ratios=()
for (( i = 1; i <= pairs; ++i )); do
    read -r ourTime ourMem < <(measure "$work/ours.log" env QT_QPA_PLATFORM=offscreen "$program" \
        "${input[@]}" --export pdf --output "$work/ours.pdf" "$@")
    read -r peerTime peerMem < <(measure "$work/peer.log" /usr/bin/python3 "$here/reportlab_rows.py" "$rows" "$work/peer.pdf")
    ratio=$(awk -v a="$peerTime" -v b="$ourTime" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
    ratios+=("$ratio")
    printf "%-5s %10s %10s %10s %10s %7s\n" "$i" "$ourTime" "$ourMem" "$peerTime" "$peerMem" "$ratio"
done
printf '%s\n' "${ratios[@]}" | sort -g | awk '{ r[NR] = $1 } END { printf "median ratio %.2f, smallest %.2f\n", (NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2), r[1] }'
echo "files: ours $(stat -c %s "$work/ours.pdf") bytes, peer $(stat -c %s "$work/peer.pdf") bytes; $(uptime | sed 's/.*load/load/')"
