# Sourced by the scripts that run the app or its suites headless, as on a fresh desktop.

# Private XDG folders under $1, so nothing touches the user's own settings, keyring or caches.
use_private_folders() {
  export XDG_RUNTIME_DIR=$1/run XDG_DATA_HOME=$1/data XDG_CONFIG_HOME=$1/config XDG_CACHE_HOME=$1/cache
  mkdir -p "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
  chmod 700 "$XDG_RUNTIME_DIR"
  # The web engine's sandbox cannot run as root; normal users keep it.
  if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
}

# Unlocks the keyring of the current session bus with the password $1.
unlock_keyring() {
  printf %s "$1" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
}

# An X server of our own; it writes its display number into $1/display when it is ready.
# Sets DISPLAY and xvfb_pid. Like a desktop's, it does not reset when its last client leaves: a
# reset compiles the keymap again, and the next program's start would wait tens of milliseconds
# for it.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -noreset 3>"$1/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 200); do [ -s "$1/display" ] && break; sleep 0.05; done
  [ -s "$1/display" ] || { echo "Xvfb did not start"; exit 1; }
  export DISPLAY=:$(head -1 "$1/display")
}
