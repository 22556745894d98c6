#!/bin/sh
# Times the script engine's compile path (grammar walk, intermediate program,
# program tree) through scriptrun on a generated PascalScript program of
# 4 000 long lines (430 kB) whose main block is skipped when it runs, so the
# time is the compilation's. Each scriptrun given runs ROUNDS times, in turn;
# the figures are processor time in user mode (start-up included, the same on
# every side), with the median of each.
# Usage: bench/script/compile_pairs.sh ROUNDS SCRIPTRUN...
here=$(dirname "$0")
. "$here/medians.sh"
rounds=${1:-5}
shift
program=$(mktemp --suffix=.pas)
out=$(mktemp)
trap 'rm -f "$program" "$out"' EXIT
{
    echo "var a, b, c: Integer;"
    echo "    s: String;"
    echo "procedure P(x: Integer);"
    echo "begin"
    echo "  a := x * 2 + (b - c) div 3;"
    echo "end;"
    echo "begin"
    echo "  if a > 100000000 then"
    echo "  begin"
    i=0
    while [ "$i" -lt 4000 ]; do
        echo "    a := a + $i * (b - c) + Length('text $i'); s := s + 'x$i'; if a > $i then P(a) else b := b + 1;"
        i=$((i + 1))
    done
    echo "  end;"
    echo "end."
} >"$program"
i=0
while [ "$i" -lt "$rounds" ]; do
    i=$((i + 1))
    for run in "$@"; do
        /usr/bin/time -f "$run|%U" "$run" --lang PascalScript "$program" 2>>"$out" >/dev/null
    done
done
echo "load: $(uptime | sed 's/.*load average: //')"
print_medians "$out" 2
