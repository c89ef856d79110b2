# Shared by the black-box test scripts: counting checks, a virtual display of the script's
# own, and finding and answering the program's dialog windows on it.

passed=0
failed=0

check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $what" >&2
  fi
}

# Prints the summary line the test command shows, and fails when a check failed.
finish() {  # finish NAME
  echo "$1: $passed checks passed, $failed failed"
  [ "$failed" -eq 0 ]
}

contains() { [[ "$1" == *"$2"* ]]; }
bytes_of() { od -An -tx1 -v "$1" | tr -d ' \n'; }

xvfb_pid=

# Starts Xvfb on the first free display number in FIRST..LAST and waits until it answers.
start_display() {  # start_display FIRST LAST
  local n
  for n in $(seq "$1" "$2"); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    export DISPLAY=:$n
    Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    break
  done
  for _ in $(seq 50); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "no virtual display" >&2
  return 1
}

stop_display() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=
}

# Waits for a dialog window other than the one named by $1 (the box just answered), gives
# it the keyboard and prints its id.
dialog_window() {  # dialog_window [PREVIOUS]
  local id= previous=${1:-none}
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name '^N letter words$' 2>/dev/null | grep -vx "$previous" | head -n1)
    [ -n "$id" ] && break
    sleep 0.2
  done
  [ -n "$id" ] || return 1
  xdotool windowfocus --sync "$id" 2>/dev/null
  sleep 0.3
  echo "$id"
}

# Waits until the windows of an earlier case are gone, so that keys go to the new ones.
no_windows() {
  for _ in $(seq 100); do
    [ -z "$(xdotool search --onlyvisible --name '^N letter words$' 2>/dev/null)" ] && return 0
    sleep 0.1
  done
}

# Presses a key in a window until it took effect: the window is gone, or another dialog came.
# A key that arrives while the window is still taking the focus is lost, so it is given again.
press() {  # press WINDOW KEY
  local visible
  for _ in $(seq 5); do
    xdotool windowfocus --sync "$1" 2>/dev/null
    xdotool key "$2"
    for _ in $(seq 30); do
      visible=$(xdotool search --onlyvisible --name '^N letter words$' 2>/dev/null)
      grep -qx "$1" <<<"$visible" || return 0
      grep -qvx "$1" <<<"$visible" && return 0
      sleep 0.1
    done
  done
}

# drive PREFIX NAME ACTIONS COMMAND...: starts a program that shows one dialog, acts on the
# window, and prints what the program printed. ACTIONS are xdotool commands separated by ';',
# or click:X,Y (inside the window), or close (the close box Wine draws). The first sight of
# each dialog is kept as build/artifacts/PREFIX-NAME.png.
drive() {
  local prefix=$1 name=$2 actions=$3
  shift 3
  local output=$scratch/$prefix-$name.out id
  no_windows
  "$@" >"$output" 2>&1 &
  local pid=$!
  if ! id=$(dialog_window); then
    kill "$pid" 2>/dev/null
    echo "no window"
    return
  fi
  [ -e "$artifacts/$prefix-$name.png" ] || import -window root "$artifacts/$prefix-$name.png" 2>/dev/null
  local IFS=';' action
  for action in $actions; do
    case $action in
      click:*)
        local at=${action#click:}
        xdotool mousemove --window "$id" "${at%,*}" "${at#*,}" click 1
        ;;
      close)
        local width
        width=$(xdotool getwindowgeometry "$id" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
        xdotool mousemove --window "$id" $((width - 9)) 9 click 1
        ;;
      *) eval "xdotool $action" ;;
    esac
    sleep 0.2
  done
  unset IFS
  timeout 60 tail --pid="$pid" -f /dev/null
  kill "$pid" 2>/dev/null
  tr -d '\r' <"$output"
}
