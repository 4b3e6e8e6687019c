# Sourced by the window benches: a scratch folder, a virtual X display with a session bus, a private home,
# and the helpers they share. Sets $scratch, DISPLAY, DBUS_SESSION_BUS_ADDRESS, HOME and the XDG folders;
# everything started through `started+=(pid)` is ended on exit.
#   display_session <name> <screen size>
scratch=
started=()
display_session_cleanup() {
  local pid
  for pid in "${started[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${started[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  [[ -n $scratch ]] && rm -rf "$scratch"
}

display_session() {  # name, screen size (WxHxD)
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/bench-$1-XXXXXX")
  trap display_session_cleanup EXIT
  [[ -n ${KEEP_LOGS:-} ]] && trap 'cp "$scratch"/*.log "$KEEP_LOGS"/ 2>/dev/null; display_session_cleanup' EXIT
  Xvfb -displayfd 1 -screen 0 "$2" -nolisten tcp >"$scratch/display" 2>/dev/null &
  started+=($!)
  for _ in $(seq 100); do
    [[ -s $scratch/display ]] && break
    sleep 0.1
  done
  export DISPLAY=":$(head -n1 "$scratch/display")"
  dbus-daemon --session --nofork --print-address=1 >"$scratch/bus" 2>/dev/null &
  started+=($!)
  for _ in $(seq 100); do
    [[ -s $scratch/bus ]] && break
    sleep 0.1
  done
  export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$scratch/bus")
  export GTK_A11Y=none GDK_BACKEND=x11
  fresh_home home
}

# A new empty home for what starts next (a program that remembers its playlist starts anew).
fresh_home() {  # name
  export HOME=$scratch/$1 XDG_CONFIG_HOME=$scratch/$1/config XDG_DATA_HOME=$scratch/$1/data
  export XDG_CACHE_HOME=$scratch/$1/cache XDG_STATE_HOME=$scratch/$1/state
  mkdir -p "$HOME"
}

require_tools() {  # tools...
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "${0##*/}: $tool is missing" >&2; exit 1; }
  done
}

# A test clip: 1080p H.264 at 30 frames/s with an AAC tone.
make_clip() {  # path, seconds
  ffmpeg -hide_banner -loglevel error -nostdin -y \
    -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=$2" \
    -f lavfi -i "sine=frequency=440:duration=$2" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -shortest "$1"
}

stop_process() {
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
