#!/usr/bin/env bash
# Wake-ups and CPU while nothing is asked of the player: the program beside the mpv program in the same
# state on one virtual X display, both sampled over the same interval of one run.
#   paused: the same 1080p file open and paused in same-size windows, the pointer away from both;
#   idle:   the program on its welcome scene (no file), mpv's idle window (--idle --force-window).
# A wake-up is a time a thread of the process was put on a CPU; CPU is the time its threads ran there
# (both from /proc/<pid>/task/*/schedstat, summed over the threads alive at the end of the interval).
#
# Usage: bench/idle-wakeups.sh [player executable]   (default build-bench/KivoPlayerMac/KivoPlayer)
#   STATES="paused idle"  the states to measure, each a pair run of its own
#   SECONDS_SAMPLED=20    length of the sampled interval
#   SETTLE=5              seconds between reaching the state and the start of the interval
#   THREADS=1             also prints each thread that woke, for both sides
#   KEEP_LOGS=<dir>       copies the player's log there
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build-bench/KivoPlayerMac/KivoPlayer}
states=${STATES:-"paused idle"}
sampled=${SECONDS_SAMPLED:-20}
settle=${SETTLE:-5}

source "$root/bench/display-session.sh"
require_tools "$program" ffmpeg mpv Xvfb dbus-daemon xdotool
display_session idle-wakeups 4096x1200x24
clip=$scratch/clip-1080p.mp4
make_clip "$clip" $((sampled + settle + 60))

# "tid name wake-ups cpu-ns" for each thread of a process.
thread_counters() {  # pid
  local task run wait slices
  for task in /proc/"$1"/task/*; do
    # A thread may end while it is read.
    { read -r run wait slices <"$task/schedstat" && echo "${task##*/} $(tr ' ' '_' <"$task/comm") $slices $run"; } \
      2>/dev/null || true
  done | sort
}

# Prints "wake-ups cpu-ms" over the interval from two samples; with THREADS set, each thread that woke
# goes to stderr.
interval() {  # label, before file, after file
  join "$2" "$3" | awk -v label="$1" -v verbose="${THREADS:-}" '
    { wakes = $6 - $3; ns = $7 - $4; total += wakes; cpu += ns
      if (verbose != "" && wakes > 0) printf "    %-14s %-18s %6d wake-ups %8.1f ms\n", label, $2, wakes, ns / 1e6 > "/dev/stderr" }
    END { printf "%d %.1f\n", total, cpu / 1e6 }'
}

player_pid=
player_log=$scratch/player.log
start_player() {  # state
  local args=()
  [[ $1 == paused ]] && args=("$clip")
  env PLAYER_AUDIO_OUTPUT=null PLAYER_FRAME_TIMING=1 "$program" "${args[@]}" >/dev/null 2>"$player_log" &
  player_pid=$!
  started+=("$player_pid")
  local window=
  for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --pid "$player_pid" 2>/dev/null | head -n1 || true)
    [[ -n $window ]] && break
    sleep 0.1
  done
  [[ -n $window ]] || { echo "the player showed no window in 20 s" >&2; tail -n 20 "$player_log" >&2; exit 1; }
  if [[ $1 == paused ]]; then
    for _ in $(seq 400); do
      grep -q "first video frame painted" "$player_log" && break
      sleep 0.05
    done
    grep -q "first video frame painted" "$player_log" ||
      { echo "the player painted no video frame in 20 s" >&2; tail -n 20 "$player_log" >&2; exit 1; }
    # Without a window manager the keyboard follows the pointer.
    xdotool mousemove --window "$window" 200 200 key space
  fi
  player_size=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
}

mpv_pid=
start_mpv() {  # state
  local args=(--pause "$clip")
  [[ $1 == idle ]] && args=(--idle=yes --force-window=yes)
  mpv --no-config --no-terminal --ao=null --vo=x11 --hwdec=no --no-border --geometry="${player_size}+2100+0" \
    "${args[@]}" >/dev/null 2>&1 &
  mpv_pid=$!
  started+=("$mpv_pid")
  for _ in $(seq 200); do
    xdotool search --onlyvisible --pid "$mpv_pid" >/dev/null 2>&1 && return
    sleep 0.1
  done
  echo "mpv showed no window in 20 s" >&2
  exit 1
}

# The last video frame the player painted (its number), or "-" when it painted none.
last_painted() {
  sed -n 's/^video frame \([0-9]*\) painted$/\1/p' "$player_log" | tail -n1 | grep . || echo -
}

echo "wake-ups and CPU over ${sampled} s, ${settle} s after the state is reached, $(nproc) cores," \
  "load $(cut -d' ' -f1-3 /proc/loadavg)"
for state in $states; do
  fresh_home "home-$state"
  start_player "$state"
  start_mpv "$state"
  # Away from both windows: neither shows controls for the pointer.
  xdotool mousemove 4000 1100
  sleep "$settle"
  frame_before=$(last_painted)
  thread_counters "$player_pid" >"$scratch/player.before"
  thread_counters "$mpv_pid" >"$scratch/mpv.before"
  sleep "$sampled"
  thread_counters "$player_pid" >"$scratch/player.after"
  thread_counters "$mpv_pid" >"$scratch/mpv.after"
  frame_after=$(last_painted)
  for pid in "$player_pid" "$mpv_pid"; do
    kill -0 "$pid" 2>/dev/null || { echo "a side stopped before the end of the interval" >&2; exit 1; }
  done
  read -r pw pc < <(interval player "$scratch/player.before" "$scratch/player.after")
  read -r mw mc < <(interval mpv "$scratch/mpv.before" "$scratch/mpv.after")
  stop_process "$mpv_pid"
  stop_process "$player_pid"
  echo "$state, window $player_size:"
  printf '  %-8s %6d wake-ups %8.1f ms CPU\n' player "$pw" "$pc" mpv "$mw" "$mc"
  awk -v pw="$pw" -v pc="$pc" -v mw="$mw" -v mc="$mc" 'BEGIN {
    printf "  ratio player / mpv: wake-ups %.2f, CPU %.2f\n", (mw > 0 ? pw / mw : 0), (mc > 0 ? pc / mc : 0) }'
  if [[ $state == paused && $frame_before != "$frame_after" ]]; then
    echo "  (the player's video moved from frame $frame_before to $frame_after: it was not paused)"
  fi
done
