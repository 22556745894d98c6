#!/bin/sh
# Runs the three workloads under the system's CPython 3.11 and Lua 5.4 (when
# installed). Each program times its own work with the processor clock, as
# script_bench does, so interpreter start-up is left out on every side.
# Usage: bench/script/run_peers.sh
here=$(dirname "$0")
for prog in sum fib expression; do
    /usr/bin/python3 "$here/$prog.py"
    if command -v lua5.4 >/dev/null; then
        lua5.4 "$here/$prog.lua"
    fi
done
