#!/usr/bin/env bash
# CPU of playing a 1080p H.264 file in a window on a virtual X display: the player beside the mpv program
# playing the same file in a window of the same size, both sampled over the same steady interval of one run
# (CPU time of the whole process, every thread, from /proc/<pid>/stat).
#
# Usage: bench/window-playback-cpu.sh [player executable]   (default build-bench/KivoPlayerMac/KivoPlayer)
#   MPV_VOS="x11 gpu"   mpv's video outputs to compare with (a plain Xvfb has no GPU: gpu runs on Mesa's
#                       software rasteriser); each one is a pair run of its own
#   MODE=together       both play at once on one display (default); MODE=alone plays one after the other
#   SECONDS_SAMPLED=10  length of the sampled interval, after WARMUP=4 seconds of playback
#   PLAYER_GSK_RENDERER the player's GTK renderer (default: the player's own choice for the display)
#   KEEP_LOGS=<dir>     copies the player's and mpv's logs there
# The goal compares with --vo=x11, mpv's cheapest output on a display without a GPU (its OpenGL output on
# the software rasteriser costs more, and mpv refuses it unless forced). Frames shown per second are
# printed beside the CPU: on a loaded machine a side that drops frames also spends less.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build-bench/KivoPlayerMac/KivoPlayer}
vos=${MPV_VOS:-"x11 gpu"}
mode=${MODE:-together}
sampled=${SECONDS_SAMPLED:-10}
warmup=${WARMUP:-4}
duration=$((warmup + sampled + 16))  # room for a slow start on a loaded machine

source "$root/bench/display-session.sh"
require_tools "$program" ffmpeg mpv Xvfb dbus-daemon xdotool
# One display for the whole run, wide enough for two windows side by side.
display_session window-cpu 4096x1200x24
clip=$scratch/clip-1080p.mp4
make_clip "$clip" "$duration"

ticks=$(getconf CLK_TCK)
python=$(command -v /usr/bin/python3 python3 | head -n1)
# CPU seconds of a process so far: user + system time of all its threads.
cpu_of() {
  local fields
  fields=$(sed 's/^.*) //' "/proc/$1/stat")
  awk -v t="$ticks" '{ printf "%.3f", ($12 + $13) / t }' <<<"$fields"
}
now() { date +%s.%N; }

player_pid=
player_size=
start_player() {
  local log=$scratch/player.log
  env PLAYER_AUDIO_OUTPUT=null PLAYER_FRAME_TIMING=1 ${PLAYER_GSK_RENDERER:+GSK_RENDERER=$PLAYER_GSK_RENDERER} \
    "$program" "$clip" >/dev/null 2>"$log" &
  player_pid=$!
  started+=("$player_pid")
  for _ in $(seq 400); do
    grep -q "first video frame painted" "$log" 2>/dev/null && break
    sleep 0.05
  done
  if ! grep -q "first video frame painted" "$log"; then
    echo "the player painted no video frame in 20 s:" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
  local window
  window=$(xdotool search --onlyvisible --pid "$player_pid" | head -n1)
  player_size=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
}

mpv_pid=
mpv_socket=$scratch/mpv.socket
start_mpv() {  # vo, x offset
  local sw=
  # mpv refuses a software OpenGL unless told: on a plain Xvfb it is the only one.
  [[ $1 == gpu ]] && sw=--gpu-sw
  rm -f "$mpv_socket"
  mpv --no-config $sw --no-terminal --log-file="$scratch/mpv.log" --ao=null --vo="$1" --hwdec=no --no-border \
    --input-ipc-server="$mpv_socket" --geometry="${player_size}+$2+0" "$clip" >/dev/null 2>&1 &
  mpv_pid=$!
  started+=("$mpv_pid")
  local deadline=$((SECONDS + 20))
  while ((SECONDS < deadline)) && kill -0 "$mpv_pid" 2>/dev/null; do
    [[ $(mpv_get vo-configured 2>/dev/null) == True* ]] && return
    sleep 0.1
  done
  echo "mpv --vo=$1 showed no video in 20 s:" >&2
  tail -n 20 "$scratch/mpv.log" >&2
  exit 1
}

# mpv's properties, asked over its IPC socket.
mpv_get() {  # names...
  "$python" - "$mpv_socket" "$@" <<'EOF'
import json, socket, sys
connection = socket.socket(socket.AF_UNIX)
connection.connect(sys.argv[1])
stream = connection.makefile("rwb")
for name in sys.argv[2:]:
    stream.write((json.dumps({"command": ["get_property", name]}) + "\n").encode())
    stream.flush()
    while True:
        reply = json.loads(stream.readline())
        if "error" in reply:
            print(reply.get("data"), end=" ")
            break
print()
EOF
}

# Frames mpv has shown so far: its frame number less the frames it dropped.
mpv_frames() {
  mpv_get estimated-frame-number frame-drop-count decoder-frame-drop-count |
    awk '{ print $1 - ($2 == "None" ? 0 : $2) - ($3 == "None" ? 0 : $3) }'
}

# One side's counters now: "cpu-seconds mark", the mark being the player's log length (it prints a line
# per painted video frame) or the frames mpv has shown.
counters() {  # side
  if [[ $1 == player ]]; then
    echo "$(cpu_of "$player_pid") $(wc -l <"$scratch/player.log")"
  else
    echo "$(cpu_of "$mpv_pid") $(mpv_frames)"
  fi
}

# Prints "cpu% frames/s paints/frame" for each side over the sampled interval; the player's frames shown
# are the distinct frame numbers among its paints.
sample() {  # sides...
  local before=() after=() t0 t1 side i=0 c0 c1 m0 m1 frames paints painted
  sleep "$warmup"
  t0=$(now)
  for side in "$@"; do before+=("$(counters "$side")"); done
  sleep "$sampled"
  for side in "$@"; do after+=("$(counters "$side")"); done
  t1=$(now)
  for side in "$@"; do
    local pid=$player_pid
    [[ $side == mpv ]] && pid=$mpv_pid
    kill -0 "$pid" 2>/dev/null || { echo "$side stopped before the end of the interval" >&2; exit 1; }
  done
  for side in "$@"; do
    read -r c0 m0 <<<"${before[$i]}"
    read -r c1 m1 <<<"${after[$i]}"
    paints=0
    if [[ $side == player ]]; then
      painted=$(sed -n "$((m0 + 1)),${m1}p" "$scratch/player.log" | sed -n 's/^video frame \([0-9]*\) painted$/\1/p')
      paints=$(grep -c . <<<"$painted" || true)
      frames=$(sort -u <<<"$painted" | grep -c . || true)
    else
      frames=$((m1 - m0))
    fi
    awk -v c0="$c0" -v c1="$c1" -v f="$frames" -v p="$paints" -v t0="$t0" -v t1="$t1" \
      'BEGIN { printf "%.1f %.1f %.2f ", 100 * (c1 - c0) / (t1 - t0), f / (t1 - t0), (f > 0 ? p / f : 0) }'
    i=$((i + 1))
  done
  echo
}

report() {  # vo, player cpu, fps, paints/frame, mpv cpu, fps
  printf '  %-14s %6.1f %% CPU  %5.1f frames/s  %.2f paints per frame\n' player "$2" "$3" "$4"
  printf '  %-14s %6.1f %% CPU  %5.1f frames/s\n' "mpv --vo=$1" "$5" "$6"
  awk -v p="$2" -v pf="$3" -v m="$5" -v mf="$6" 'BEGIN {
    printf "  ratio player / mpv: CPU %.2f, CPU per frame shown %.2f\n", (m > 0 ? p / m : 0),
      (m > 0 && pf > 0 && mf > 0) ? (p / pf) / (m / mf) : 0 }'
}

echo "window playback CPU, 1080p H.264 30 fps, ${sampled} s sampled, $(nproc) cores," \
  "load $(cut -d' ' -f1-3 /proc/loadavg)"
for vo in $vos; do
  if [[ $mode == together ]]; then
    start_player
    start_mpv "$vo" 2100
    result=$(sample player mpv)
    read -r pc pf pp mc mf _ <<<"$result"
    stop_process "$mpv_pid"
    stop_process "$player_pid"
  else
    start_player
    result=$(sample player)
    read -r pc pf pp <<<"$result"
    stop_process "$player_pid"
    start_mpv "$vo" 0
    result=$(sample mpv)
    read -r mc mf _ <<<"$result"
    stop_process "$mpv_pid"
  fi
  echo "window $player_size, $mode, mpv --vo=$vo:"
  report "$vo" "$pc" "$pf" "$pp" "$mc" "$mf"
done
