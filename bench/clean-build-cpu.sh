#!/usr/bin/env bash
# Prints the CPU time (user + system, all compiler and linker processes) of a clean build of the whole
# tree: a fresh build folder, no compiler cache. The figure to keep when changing headers or build flags.
#   bench/clean-build-cpu.sh [BUILD_TYPE] [cmake options...]   (default build type: RelWithDebInfo)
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
{ time ninja -C "$tree" -j "$(nproc)" >/dev/null; } 2>"$tree/time"
read -r wall user sys <"$tree/time"
cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.1f", (u + s) / 60 }')
printf 'clean build (%s, %s objects, %s cores): %s CPU-minutes, %.1f minutes of wall time\n' \
  "$type" "$objects" "$(nproc)" "$cpu" "$(awk -v w="$wall" 'BEGIN { print w / 60 }')"
