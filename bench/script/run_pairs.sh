#!/bin/sh
# Runs the engine (script_bench) and its peers in turn, ROUNDS times (5 unless
# given), and prints every figure and the median of each. Every program times
# its own work with the processor clock, so start-up is left out on all sides.
# Usage: bench/script/run_pairs.sh [ROUNDS] [SCRIPT_BENCH]
here=$(dirname "$0")
. "$here/medians.sh"
rounds=${1:-5}
bench=${2:-$here/../../build/bench/script_bench}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
i=0
while [ "$i" -lt "$rounds" ]; do
    i=$((i + 1))
    "$bench" | sed -n 's/^\([A-Za-z+]*\): \(.*[^ ]\)  *\([0-9.]*\) s$/engine \2|\3/p' >>"$out"
    for prog in sum sum_local fib expression; do
        /usr/bin/python3 "$here/$prog.py" | sed -n 's/^python3 \([a-z_]*\): \([0-9.]*\) s.*/python3 \1|\2/p' >>"$out"
        if [ -f "$here/$prog.lua" ] && command -v lua5.4 >/dev/null; then
            lua5.4 "$here/$prog.lua" | sed -n 's/^lua5.4 \([a-z]*\): \([0-9.]*\) s.*/lua5.4 \1|\2/p' >>"$out"
        fi
    done
done
echo "load: $(uptime | sed 's/.*load average: //')"
print_medians "$out" 3
