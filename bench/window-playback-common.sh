# Shared by the window playback benches (sourced, not run): a 1080p H.264 test clip, one virtual X display
# wide enough for two windows side by side with a session bus, and starting the player and the mpv program
# on the clip in windows of the same size.
# The sourcing script sets program, duration and bench_name, and may set KEEP_LOGS=<dir> (the player's
# and mpv's logs are copied there) and PLAYER_GSK_RENDERER (the player's GTK renderer).

source "$root/bench/display-session.sh"
require_tools "$program" ffmpeg mpv Xvfb dbus-daemon xdotool
# One display for the whole run, wide enough for two windows side by side.
display_session "$bench_name" 4096x1200x24
clip=$scratch/clip-1080p.mp4
make_clip "$clip" "$duration"

python=$(command -v /usr/bin/python3 python3 | head -n1)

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

