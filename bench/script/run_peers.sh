#!/bin/sh
# Times the same three programs under CPython 3 and Lua 5.4 (when installed),
# for the comparison in bench/README.md. Usage: bench/script/run_peers.sh
here=$(dirname "$0")
for prog in sum fib expression; do
    if command -v python3 >/dev/null; then
        /usr/bin/time -f "python3 $prog: %U s user" python3 "$here/$prog.py" >/dev/null
    fi
    if command -v lua5.4 >/dev/null; then
        /usr/bin/time -f "lua5.4 $prog: %U s user" lua5.4 "$here/$prog.lua" >/dev/null
    fi
done
