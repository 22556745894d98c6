#!/bin/sh
# Sends a 20 MB file (and, for the baseline, an empty one) to a loopback
# SMTP server with mail_bench and with Python's smtplib, in turn, ROUNDS
# times; prints the time and peak memory of each sending process and checks
# that every attachment arrived byte for byte.
#
#   bench/mail/run.sh [BUILD_DIR] [ROUNDS] [sink|aiosmtpd]
#
# "sink" (the default) takes the data in bulk, so the times are the
# senders'; "aiosmtpd" is the real server of the tests, which reads the
# data line by line and holds every sender back to its own pace.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
rounds=${2:-3}
kind=${3:-sink}
work=$(mktemp -d)
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT

head -c 20971520 /dev/urandom > "$work/big.bin"
: > "$work/empty.bin"
mkdir "$work/received"
# Either server replies before it decodes a message.
if [ "$kind" = sink ]; then
    /usr/bin/python3 "$here/sink_server.py" "$work/received" > "$work/port" &
else
    /usr/bin/python3 "$here/../../tests/mail/smtp_server.py" receive "$work/received" --defer > "$work/port" &
fi
server=$!
while [ ! -s "$work/port" ]; do sleep 0.1; done
port=$(head -n 1 "$work/port")

n=0
measure() {
    label=$1; shift
    eval "sent=\${$#}"
    /usr/bin/time -f "%e s elapsed, %U s user, %S s system, %M KiB peak" -o "$work/time" "$@" > "$work/out"
    n=$((n + 1))
    while [ ! -e "$work/received/message-$n.json" ]; do sleep 0.1; done
    file=$(ls "$work/received"/message-$n-attachment-0 2>/dev/null || true)
    if [ -n "$file" ] && cmp -s "$file" "$sent"; then same=identical; else same=DIFFERENT; fi
    echo "$label: $(cat "$work/out"), $(cat "$work/time"), attachment $same"
}

i=0
while [ $i -lt "$rounds" ]; do
    measure "mail_bench  empty " "$build/bench/mail_bench" 127.0.0.1 "$port" "$work/empty.bin"
    measure "mail_bench  20 MB " "$build/bench/mail_bench" 127.0.0.1 "$port" "$work/big.bin"
    measure "smtplib     20 MB " /usr/bin/python3 "$here/smtplib_send.py" 127.0.0.1 "$port" "$work/big.bin"
    i=$((i + 1))
done
