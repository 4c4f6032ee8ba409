#!/bin/sh
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and fuzzes each for a bounded time.
#   fuzz/run_fuzzers.sh [SECONDS] [TARGET...]
# SECONDS per target (default 30); TARGET names such as sky_file (default all).
# New inputs go to build-fuzz/fuzz/corpus/<target>/ (the seeds in fuzz/corpus/
# are only read); a finding is written to build-fuzz/fuzz/artifacts/<target>/
# and makes the script fail. fuzz/dictionaries/<target>.dict, when there is one,
# gives libFuzzer the words of that input.
set -u

ROOT=$(cd "$(dirname "$0")/.." && pwd)
SECONDS_PER_TARGET=${1:-30}
[ $# -gt 0 ] && shift
TARGETS="$*"
[ -n "$TARGETS" ] || TARGETS="environment_file field_input specification_file primitive_file sky_file binary_data obj_reader weather_file"

cd "$ROOT" || exit 1
cmake --workflow --preset fuzz >"$ROOT/build-fuzz-workflow.log" 2>&1 || {
  cat "$ROOT/build-fuzz-workflow.log"
  echo "fuzz build failed" >&2
  exit 1
}
rm -f "$ROOT/build-fuzz-workflow.log"

OUT="$ROOT/build-fuzz/fuzz"
failed=0
summary=""
for target in $TARGETS; do
  program="$OUT/${target}_fuzz"
  if [ ! -x "$program" ]; then
    case " $* " in
      *" $target "*) echo "no fuzz target $target" >&2; failed=1 ;;
    esac
    continue
  fi
  scratch="$OUT/corpus/$target"
  artifacts="$OUT/artifacts/$target"
  log="$OUT/logs/$target.log"
  mkdir -p "$scratch" "$artifacts" "$OUT/logs"
  dictionary=""
  [ -f "$ROOT/fuzz/dictionaries/$target.dict" ] && dictionary="-dict=$ROOT/fuzz/dictionaries/$target.dict"
  echo "fuzzing $target for $SECONDS_PER_TARGET s"
  # A hang of a second per input is a finding; so is memory beyond 2 GB.
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$program" -max_total_time="$SECONDS_PER_TARGET" -timeout=10 -rss_limit_mb=2048 \
    -max_len=8192 -close_fd_mask=3 -print_final_stats=1 $dictionary \
    -artifact_prefix="$artifacts/" "$scratch" "$ROOT/fuzz/corpus/$target" >"$log" 2>&1
  status=$?
  # libFuzzer's last status line: "#N DONE cov: ... corp: F/Bb ... exec/s: E ..."
  done_line=$(grep -E '^#[0-9]+[[:space:]]+(DONE|pulse|NEW|REDUCE|INITED)' "$log" | tail -n 1)
  runs=$(grep -E '^stat::number_of_executed_units:' "$log" | awk '{print $2}')
  speed=$(grep -E '^stat::average_exec_per_sec:' "$log" | awk '{print $2}')
  corpus=$(echo "$done_line" | sed -n 's/.*corp: \([0-9]*\/[0-9]*[a-zA-Z]*\).*/\1/p')
  line="$target: ${speed:-?} exec/s, ${runs:-?} executions, corpus ${corpus:-?} (files/bytes)"
  if [ $status -ne 0 ]; then
    failed=1
    artifact=$(ls -t "$artifacts" 2>/dev/null | head -n 1)
    tail -n 60 "$log"
    line="$line: FINDING"
    echo "finding in $target: $artifacts/$artifact" >&2
    echo "reproduce: $program $artifacts/$artifact" >&2
  fi
  echo "$line"
  summary="$summary$line
"
done
printf '\n%s' "$summary"
exit $failed
