# median.sh — sourced by the bench scripts. median_ms COMMAND...: runs COMMAND $runs
# times (its output dropped) and prints the median wall time in milliseconds with two
# decimals. An exit status above 1 (1 is "found something" for our tools) stops the
# bench: a failing run would be timed as a fast one.
median_ms() {
  local times=() start end rc
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    set +e
    "$@" >/dev/null 2>&1
    rc=$?
    set -e
    end=$(date +%s%N)
    if [ "$rc" -gt 1 ]; then echo "$(basename "$0"): $* failed ($rc)" >&2; exit 2; fi
    times+=("$(( (end - start) / 1000 ))")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p" | awk '{ printf "%.2f", $1 / 1000 }'
}
