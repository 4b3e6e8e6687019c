#!/usr/bin/env bash
# Prints the CPU time (user + system, all compiler and linker processes) of a clean build of the whole
# tree: a fresh build folder, no compiler cache. The figure to keep when changing headers or build flags.
#   [JOBS=N] bench/clean-build-cpu.sh [BUILD_TYPE] [cmake options...]   (default: RelWithDebInfo, nproc jobs)
set -euo pipefail
cd "$(dirname "$0")/.."
type=${1:-RelWithDebInfo}
shift || true
tree=$(mktemp -d "${TMPDIR:-/tmp}/clean-build.XXXXXX")
trap 'rm -rf "$tree"' EXIT
export CCACHE_DISABLE=1
cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
objects=$(ninja -C "$tree" -t targets all | grep -c '\.o: ' || true)
TIMEFORMAT='%R %U %S'
jobs=${JOBS:-$(nproc)}
load_before=$(cut -d' ' -f1 /proc/loadavg)
{ time ninja -C "$tree" -j "$jobs" >/dev/null; } 2>"$tree/time"
read -r wall user sys <"$tree/time"
load_after=$(cut -d' ' -f1 /proc/loadavg)
cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.1f", (u + s) / 60 }')
printf 'clean build (%s, %s objects, %s jobs): %s CPU-minutes, %.1f minutes of wall time (load %s before, %s after)\n' \
  "$type" "$objects" "$jobs" "$cpu" "$(awk -v w="$wall" 'BEGIN { print w / 60 }')" "$load_before" "$load_after"
