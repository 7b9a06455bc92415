# Sourced by the benchmark scripts. mean_ms <command...> prints the mean wall time of the command in
# milliseconds, over $runs runs after $warmup unmeasured ones, timed by hyperfine when it is installed, else
# by a loop of `date +%s%N`; $timer names which. measure, median and report (below) compare commands side by
# side. Needs $work (a scratch directory) and $node; mean_ms also $runs and $warmup.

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

# Side by side: the benchmarks that compare CPU time run the commands in turn, one run each per round, so
# that a loaded machine weighs on all of them alike, and compare medians.
#
# measure <series> <command...> runs the command once (standard output discarded, standard error kept in
# $work/<series>.err) and appends "<wall ms> <cpu ms>" to $work/<series>.times. The CPU time is user + system
# time of the command and of every process it waited for: the shell's children's usage (the `times` builtin,
# which forks nothing) after the run less before it. A command that fails ends the benchmark.
measure() {
  local series=$1
  shift
  local start end
  times > "$work/.times-before"
  start=$EPOCHREALTIME
  if ! "$@" > /dev/null 2> "$work/$series.err"; then
    echo "failed ($series): $*" >&2
    cat "$work/$series.err" >&2
    exit 1
  fi
  end=$EPOCHREALTIME
  times > "$work/.times-after"
  awk -v start="$start" -v end="$end" '
    # The second line of `times`: the children'"'"'s user and system time, as 0m1.234s 0m0.567s.
    function seconds(text, parts) { split(text, parts, /[ms]/); return parts[1] * 60 + parts[2] }
    FNR == 2 { cpu[FILENAME] = seconds($1) + seconds($2) }
    END {
      printf "%.3f %.3f\n", (end - start) * 1000, (cpu[ARGV[2]] - cpu[ARGV[1]]) * 1000
    }' "$work/.times-before" "$work/.times-after" >> "$work/$series.times"
}

# median <series> <column>: the median of a series' wall times (column 1) or CPU times (column 2), in ms.
median() {
  sort -g -k "$2,$2" "$work/$1.times" | awk -v column="$2" '
    { value[NR] = $column }
    END { printf "%.1f", NR % 2 ? value[(NR + 1) / 2] : (value[NR / 2] + value[NR / 2 + 1]) / 2 }'
}

# report <series> <yardstick series>: one line with the series' median wall and CPU times and their ratios
# to the yardstick's medians.
report() {
  local wall cpu yardstick_wall yardstick_cpu
  wall=$(median "$1" 1)
  cpu=$(median "$1" 2)
  yardstick_wall=$(median "$2" 1)
  yardstick_cpu=$(median "$2" 2)
  awk -v name="$1" -v w="$wall" -v c="$cpu" -v yw="$yardstick_wall" -v yc="$yardstick_cpu" 'BEGIN {
    printf "%-24s %10.1f %10.1f %9s %9s\n", name, w, c, (yw > 0 ? sprintf("%.3f", w / yw) : "-"),
           (yc > 0 ? sprintf("%.3f", c / yc) : "-") }'
}

report_header() {
  printf '%-24s %10s %10s %9s %9s\n' "median of $1 rounds" "wall ms" "cpu ms" "wall/$2" "cpu/$2"
}

# Sets up a side-by-side benchmark of kestrane against node: $kestrane (the argument, else the build's), $node,
# and $work, a scratch folder with app/ and user-data/ in it, removed at exit. Needs $top.
prepare_side_by_side() {
  kestrane=${1:-${KESTRANE_BUILD_DIR:-$top/build}/src/app/kestrane}
  node=${NODE:-$(command -v node || true)}
  [ -x "$kestrane" ] || { echo "no kestrane executable at $kestrane (build it, or pass its path)" >&2; exit 2; }
  [ -n "$node" ] || { echo "no node on PATH (apt-get install nodejs)" >&2; exit 2; }
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir "$work/app" "$work/user-data"
}

# Beside the medians of whole series, a figure that a changing load does not swamp: the median, over the rounds,
# of each round's ratio to the yardstick's run of the same round. A round's commands run one right after the
# other, so a load that comes and goes weighs on both sides of a round's ratio alike, where it moves the medians
# of two whole series apart.
#
# paired_ratio <series> <yardstick series> <column>: that median for the wall times (column 1) or CPU times (2).
paired_ratio() {
  paste -d' ' "$work/$1.times" "$work/$2.times" | awk -v column="$3" '
    $(column + 2) > 0 { print $column / $(column + 2) }' | sort -g | awk '
    { value[NR] = $1 }
    END { if (NR == 0) print "-"; else printf "%.3f", NR % 2 ? value[(NR + 1) / 2] : (value[NR / 2] + value[NR / 2 + 1]) / 2 }'
}

# report_paired <series> <yardstick series>: the line of report, then the paired ratios of wall and CPU times.
report_paired() {
  printf '%s %11s %11s\n' "$(report "$1" "$2")" "$(paired_ratio "$1" "$2" 1)" "$(paired_ratio "$1" "$2" 2)"
}

report_paired_header() {
  printf '%s %11s %11s\n' "$(report_header "$1" "$2")" "pair wall" "pair cpu"
}

# instructions <command...>: the instructions the command's processes ran, counted by valgrind (one run: the count
# hardly depends on the machine's load, unlike every time).
instructions() {
  valgrind --tool=callgrind --trace-children=yes --callgrind-out-file="$work/callgrind.%p" \
    --log-file="$work/valgrind.%p" "$@" > /dev/null 2>&1 || { echo "failed under valgrind: $*" >&2; exit 1; }
  cat "$work"/valgrind.* | sed -n 's/.*Collected : \([0-9]*\).*/\1/p' | awk '{ total += $1 } END { print total }'
  rm -f "$work"/valgrind.* "$work"/callgrind.*
}
