# Sourced by the benchmark scripts: mean_ms <command...> prints the mean wall time of the command in
# milliseconds, over $runs runs after $warmup unmeasured ones, timed by hyperfine when it is installed, else
# by a loop of `date +%s%N`; $timer names which. Needs $runs, $warmup, $work (a scratch directory) and $node.

# Mean wall time in milliseconds of `$@`, over $runs runs after $warmup unmeasured ones.
mean_ms_loop() {
  local i start end total=0
  for ((i = 0; i < warmup; i++)); do "$@" > /dev/null; done
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "$@" > /dev/null
    end=$(date +%s%N)
    total=$((total + end - start))
  done
  awk -v t="$total" -v n="$runs" 'BEGIN { printf "%.1f", t / n / 1e6 }'
}

mean_ms_hyperfine() {
  local json="$work/hyperfine.json"
  hyperfine --style none --warmup "$warmup" --runs "$runs" --export-json "$json" -- "$(printf '%q ' "$@")" > /dev/null
  "$node" -e 'console.log((JSON.parse(require("fs").readFileSync(process.argv[1])).results[0].mean * 1000).toFixed(1))' "$json"
}

if command -v hyperfine > /dev/null; then timer=hyperfine; else timer=loop; fi
mean_ms() { "mean_ms_$timer" "$@"; }
