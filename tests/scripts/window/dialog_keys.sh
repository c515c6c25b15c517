# Keys for the system's file dialogs, sourced by the dialog cases' input.
# Waits until the window named $1 shows and holds the keyboard; its id.
# Keys sent before that would go to whichever window had it.
focused_window() {
  local found
  found=$(timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1)
  [ -n "$found" ] || { echo "no window '$1'" >&2; return 1; }
  for _ in $(seq 1 200); do
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$found" ] && { echo "$found"; return 0; }
    sleep 0.05
  done
  echo "'$1' never took the keyboard" >&2
  return 1
}
# A key for the engine's window once it holds the keyboard again (given
# back by the window manager, or by us where there is none).
engine_key() {
  for _ in $(seq 1 200); do
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$WINDOW" ] && break
    xdotool windowactivate "$WINDOW" 2>/dev/null || xdotool windowfocus "$WINDOW" 2>/dev/null
    sleep 0.05
  done
  xdotool key "$1"
}
# Presses KEY until the log has a line containing TEXT. A Return typed
# right behind a name can be swallowed while the dialog still completes
# that name; a person would press it again, and so do we.
key_until() {
  local text=$1 key=$2
  for _ in $(seq 1 20); do
    xdotool key "$key"
    for _ in $(seq 1 20); do
      grep -qF -- "$text" "$WORK/log" 2>/dev/null && return 0
      sleep 0.05
    done
  done
  wait_log "$text"
}
