#!/usr/bin/env bash
# Memory of playing a 1080p H.264 file in a window on a virtual X display: the player beside the mpv program
# playing the same file in a window of the same size on the same display, both read after the same
# playback time in one run (PSS and RSS of the whole process from /proc/<pid>/smaps_rollup; PSS shares
# each library page among the processes mapping it, so the two sides are charged alike).
#
# Usage: bench/window-playback-memory.sh [player executable]   (default build-bench/KivoPlayerMac/KivoPlayer)
#   MPV_VO=x11          mpv's video output (its cheapest on a display without a GPU)
#   PLAYBACK=15         seconds of playback before the reading
#   KEEP_LOGS=<dir>     copies the player's and mpv's logs there
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build-bench/KivoPlayerMac/KivoPlayer}
vo=${MPV_VO:-x11}
playback=${PLAYBACK:-15}
duration=$((playback + 20))  # the clip outlasts the reading even after a slow start

bench_name=window-playback-memory
source "$root/bench/window-playback-common.sh"

# "pss rss pss-anonymous pss-file" in MB for a process.
memory_of() {
  awk '/^(Pss|Rss|Pss_Anon|Pss_File|Pss_Shmem):/ { kb[$1] = $2 }
       END { printf "%.1f %.1f %.1f %.1f\n", kb["Pss:"] / 1024, kb["Rss:"] / 1024, kb["Pss_Anon:"] / 1024,
               (kb["Pss_File:"] + kb["Pss_Shmem:"]) / 1024 }' "/proc/$1/smaps_rollup"
}

echo "window playback memory, 1080p H.264 30 fps, read after ${playback} s of playback, $(nproc) cores," \
  "load $(cut -d' ' -f1-3 /proc/loadavg)"
start_player
start_mpv "$vo" 2100
sleep "$playback"
for pid in "$player_pid" "$mpv_pid"; do
  kill -0 "$pid" 2>/dev/null || { echo "a player stopped before the reading" >&2; exit 1; }
done
read -r pp pr pa pf <<<"$(memory_of "$player_pid")"
read -r mp mr ma mf <<<"$(memory_of "$mpv_pid")"
echo "window $player_size, both playing on one display:"
printf '  %-12s PSS %6.1f MB  RSS %6.1f MB  (PSS anonymous %6.1f, files and shared %6.1f)\n' \
  player "$pp" "$pr" "$pa" "$pf"
printf '  %-12s PSS %6.1f MB  RSS %6.1f MB  (PSS anonymous %6.1f, files and shared %6.1f)\n' \
  "mpv --vo=$vo" "$mp" "$mr" "$ma" "$mf"
awk -v pp="$pp" -v pr="$pr" -v mp="$mp" -v mr="$mr" \
  'BEGIN { printf "  ratio player / mpv: PSS %.2f, RSS %.2f\n", pp / mp, pr / mr }'
stop_process "$mpv_pid"
stop_process "$player_pid"
