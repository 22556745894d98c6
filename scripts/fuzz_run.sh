#!/usr/bin/env bash
# Runs libFuzzer targets one after another, each for SECONDS, at the lowest
# priority so that fuzzing takes only idle time. Each run starts from the
# checked-in corpus fuzz/corpus/<target>/ with the dictionary fuzz/dict/<target>.dict
# and works in BUILD/fuzz-work/<target>/; afterwards only the inputs of at
# most 4 KiB that reach new coverage are merged into the checked-in corpus, so
# it grows slowly.
# Crashing inputs land in BUILD/fuzz-artifacts/<target>/, the log with the
# final statistics and the CPU time in BUILD/fuzz-logs/<target>-<time>.log.
#
#   scripts/fuzz_run.sh BUILD SECONDS [TARGET...]   (all targets when none is named)
set -uo pipefail

build=${1:?build folder}
seconds=${2:?seconds per target}
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
targets=("$@")
if ((${#targets[@]} == 0)); then
  for dir in "$root"/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

# Room for large inputs: deep nesting and long operator chains only show up
# in inputs of tens of kilobytes.
max_len() {
  case "$1" in
    script_parser|script_expression|xml_document|report_serializer|prepared_pages) echo 262144 ;;
    picture_loader|ini_data_file) echo 131072 ;;
    *) echo 16384 ;;
  esac
}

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
  echo "fuzz-run: $target for $seconds s, log in $log"
  # libFuzzer's -timeout is wall-clock time: at the lowest priority on a busy
  # machine a unit of one CPU second can take a minute, so only a unit that
  # takes minutes counts as a hang.
  ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 QT_QPA_PLATFORM=offscreen \
    /usr/bin/time -f "cpu_seconds: %U user %S system, max_rss_kb: %M" \
    nice -n 19 "$binary" "$work" "$root/fuzz/corpus/$target" \
      -dict="$root/fuzz/dict/$target.dict" -max_len="$(max_len "$target")" \
      -max_total_time="$seconds" -timeout=300 -rss_limit_mb=3072 -malloc_limit_mb=2048 \
      -artifact_prefix="$artifacts" -print_final_stats=1 >"$log" 2>&1 || status=1
  grep -E "^(#[0-9]+ +DONE|stat::|cpu_seconds)|ERROR|SUMMARY|Test unit written" "$log" | sed "s/^/  /"
  # Only small inputs that add coverage go into the checked-in corpus, so
  # that it stays small; larger ones stay in the work folder for later runs.
  small="$build/fuzz-small/$target"
  rm -rf "$small"
  mkdir -p "$small"
  find "$work" -type f -size -$((keep_max + 1))c -exec cp {} "$small" \;
  nice -n 19 "$binary" -merge=1 -max_len="$(max_len "$target")" "$root/fuzz/corpus/$target" "$small" \
    >>"$log" 2>&1 || status=1
done
exit $status
