#!/usr/bin/env bash
# Start-up time of Lumora.exe against a minimal Qt Widgets program, run by hand after a build:
#   build/bench/startup_bench [runs]
# Starts the two programs alternately on one virtual screen (xvfb-run), after one warm-up start of each that
# is not counted, and prints the median time from the start to the first window shown: Lumora's browse window,
# the minimal program's only window. Only the ratio means much; absolute times on shared machines move.
set -euo pipefail

usage() {
    cat <<'TEXT'
usage: startup_bench [runs]
  runs         how many times each program is started and timed (default 15; 1 to 1000)
Arguments are plain numbers in this order; leave out trailing ones to keep their defaults.
Prints the median time from start to first window shown for minimal_widgets (the baseline) and Lumora.exe
(its browse window), their ratio (larger is slower), and how many web-engine processes Lumora had started
one second after its browse window appeared.
TEXT
}

runs=15
for argument in "$@"; do
    case "$argument" in -h | --help) usage; exit 0 ;; esac
done
if [ $# -gt 1 ]; then
    echo "startup_bench: too many arguments" >&2
    usage >&2
    exit 2
fi
if [ $# -eq 1 ]; then
    # A whole number of at most four digits, so that the shell's arithmetic cannot overflow.
    if ! [[ $1 =~ ^[0-9]{1,4}$ ]] || ((10#$1 < 1 || 10#$1 > 1000)); then
        echo "startup_bench: runs must be a whole number from 1 to 1000, not \"$1\"" >&2
        usage >&2
        exit 2
    fi
    runs=$((10#$1))
fi

bench="$(cd "$(dirname "$0")" && pwd)"
bin="$(cd "$bench/../bin" && pwd)"

if [ -z "${STARTUP_BENCH_SCREEN:-}" ]; then
    command -v xvfb-run >/dev/null || { echo "startup_bench: xvfb-run is missing (Debian package xvfb)" >&2; exit 1; }
    scratch="$(mktemp -d)"
    trap 'rm -rf "$scratch"' EXIT
    mkdir -m 700 "$scratch/runtime"
    # A private machine state and runtime folder; Qt WebEngine's sandbox refuses to run as root.
    [ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
    env STARTUP_BENCH_SCREEN=1 XDG_RUNTIME_DIR="$scratch/runtime" LUMORA_PLATFORM_ROOT="$scratch/platform" \
        xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$runs"
    exit
fi

# One start each of the minimal program and Lumora; startup_watch prints "milliseconds engine-processes".
minimal=() lumora=() engines=0
for ((i = -1; i < runs; ++i)); do
    out=$("$bench/startup_watch" minimal_widgets 0 "$bench/minimal_widgets")
    read -r ms _ <<<"$out"
    [ $i -lt 0 ] || minimal+=("$ms")
    out=$("$bench/startup_watch" "Lumora1.0 浏览模式" 1000 "$bin/Lumora.exe")
    read -r ms n <<<"$out"
    [ $i -lt 0 ] || lumora+=("$ms")
    [ "$n" -le "$engines" ] || engines=$n
done

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
m=$(median "${minimal[@]}")
l=$(median "${lumora[@]}")
echo "Time from start to the first window shown, median of $runs starts each (milliseconds; lower is faster):"
printf '  %-16s %8.1f ms   the baseline: a bare Qt Widgets window\n' minimal_widgets "$m"
printf '  %-16s %8.1f ms   its browse window\n' Lumora.exe "$l"
printf '  %-16s %8.2f x    Lumora.exe / minimal_widgets (larger is slower)\n' ratio "$(awk -v a="$l" -v b="$m" 'BEGIN { print a / b }')"
echo "Web-engine processes of Lumora.exe one second after its browse window showed: at most $engines"
