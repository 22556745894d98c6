#!/usr/bin/env bash
# Runs libFuzzer targets one after another, each until it has had SECONDS of
# processor time, at the lowest priority so that fuzzing takes only idle time.
# Processor time, not wall-clock time, is what a run is given: at the lowest
# priority on a busy machine a fuzzer may get a hundredth of a core, and a
# fuzzer stopped for a while (kill -STOP, to measure something on an idle
# machine) loses no time, provided the stop is shorter than the timeout of a
# unit below (1800 s of the clock). FUZZ_WALL_LIMIT (seconds, none by
# default) ends a run that has not had its time by then.
# Each run starts from the checked-in corpus fuzz/corpus/<target>/ with the
# dictionary fuzz/dict/<target>.dict and works in BUILD/fuzz-work/<target>/;
# afterwards only the inputs of at most 4 KiB that reach new coverage are
# merged into the checked-in corpus, so it grows slowly.
# Crashing inputs land in BUILD/fuzz-artifacts/<target>/, the log with the
# final statistics and the processor time in BUILD/fuzz-logs/<target>-<time>.log
# (the merge's own output beside it, in <target>-<time>.merge).
#
#   scripts/fuzz_run.sh BUILD SECONDS [TARGET...]   (all targets when none is named)
set -uo pipefail

build=${1:?build folder}
seconds=${2:?processor seconds per target}
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
targets=("$@")
if ((${#targets[@]} == 0)); then
  for dir in "$root"/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi
wall_limit=${FUZZ_WALL_LIMIT:-0}
ticks_per_second=$(getconf CLK_TCK)

# Room for large inputs: deep nesting and long operator chains only show up
# in inputs of tens of kilobytes.
max_len() {
  case "$1" in
    script_parser|script_expression|xml_document|report_serializer|prepared_pages) echo 262144 ;;
    picture_loader|ini_data_file) echo 131072 ;;
    *) echo 16384 ;;
  esac
}

# Processor seconds (user and system, all threads) a running process has had.
cpu_seconds_of() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  # Fields after the command name, which is in brackets and may hold spaces.
  read -r -a fields <<<"${stat##*) }"
  echo $(((fields[11] + fields[12]) / ticks_per_second))
}

# Waits for the fuzzer started under the time command TIME_PID and interrupts
# it (libFuzzer then prints its final statistics) once it has had its time.
watch_fuzzer() {
  local time_pid=$1 started=$SECONDS fuzzer="" used
  while kill -0 "$time_pid" 2>/dev/null; do
    sleep 5
    [[ -n "$fuzzer" ]] || fuzzer=$(pgrep -P "$time_pid" | head -n 1)
    [[ -n "$fuzzer" ]] || continue
    used=$(cpu_seconds_of "$fuzzer") || continue
    if ((used >= seconds)) || ((wall_limit > 0 && SECONDS - started >= wall_limit)); then
      kill -INT "$fuzzer" 2>/dev/null
      break
    fi
  done
  wait "$time_pid"
}

# Interrupted, libFuzzer exits with 0, or with 72 in later versions.
interrupted=72

# The largest input merged into the checked-in corpus.
keep_max=4096

status=0
for target in "${targets[@]}"; do
  binary="$build/fuzz/${target}_fuzz"
  if [[ ! -x "$binary" ]]; then
    echo "fuzz-run: $binary is not built (make fuzz)" >&2
    status=1
    continue
  fi
  work="$build/fuzz-work/$target"
  artifacts="$build/fuzz-artifacts/$target/"
  logs="$build/fuzz-logs"
  mkdir -p "$work" "$artifacts" "$logs"
  log="$logs/$target-$(date +%Y%m%d-%H%M%S).log"
  echo "fuzz-run: $target for $seconds s of processor time, log in $log"
  # libFuzzer's -timeout is wall-clock time: at the lowest priority beside
  # builds a fuzzer may get a hundredth of a core, and an input the target
  # refuses after ten seconds of sanitized work (a deeply nested script) then
  # takes ten minutes; only a unit that takes half an hour counts as a hang.
  ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 QT_QPA_PLATFORM=offscreen \
    /usr/bin/time -f "cpu_seconds: %U user %S system, max_rss_kb: %M" \
    nice -n 19 "$binary" "$work" "$root/fuzz/corpus/$target" \
      -dict="$root/fuzz/dict/$target.dict" -max_len="$(max_len "$target")" \
      -max_total_time=100000000 -timeout=1800 -rss_limit_mb=3072 -malloc_limit_mb=2048 \
      -artifact_prefix="$artifacts" -print_final_stats=1 >"$log" 2>&1 &
  watch_fuzzer $!
  code=$?
  ((code == 0 || code == interrupted)) || status=1
  grep -E "^(#[0-9]+ +DONE|stat::|cpu_seconds)|ERROR|SUMMARY|Test unit written|run interrupted" "$log" | sed "s/^/  /"
  # Only small inputs that add coverage go into the checked-in corpus, so
  # that it stays small; larger ones stay in the work folder for later runs.
  small="$build/fuzz-small/$target"
  rm -rf "$small"
  mkdir -p "$small"
  find "$work" -type f -size -$((keep_max + 1))c -exec cp {} "$small" \;
  nice -n 19 "$binary" -merge=1 -max_len="$(max_len "$target")" "$root/fuzz/corpus/$target" "$small" \
    >"${log%.log}.merge" 2>&1 || status=1
done
exit $status
