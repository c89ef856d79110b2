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
    return 1
  fi
}

# Checks that what a program printed is what was expected, showing both when not.
same() {  # same DESCRIPTION ACTUAL EXPECTED
  check "$1" [ "$2" = "$3" ] || echo "  got: $2" >&2
}

# Prints the summary line the test command shows, and fails when a check failed.
finish() {  # finish NAME
  echo "$1: $passed checks passed, $failed failed"
  [ "$failed" -eq 0 ]
}

contains() { [[ "$1" == *"$2"* ]]; }
bytes_of() { od -An -tx1 -v "$1" | tr -d ' \n'; }

xvfb_pid=

# Starts Xvfb on the first free display number in FIRST..LAST and waits until it answers. The
# screen is 1280x800 unless SIZE says otherwise. It keeps its resources (xrdb) when the last
# client leaves.
start_display() {  # start_display FIRST LAST [SIZE]
  local IFS=$' \t\n'
  local n
  for n in $(seq "$1" "$2"); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    export DISPLAY=:$n
    Xvfb "$DISPLAY" -screen 0 "${3:-1280x800}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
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
  local IFS=$' \t\n'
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

# Presses a key in a window until it took effect: the window is gone, or another dialog came.
# A key that arrives while the window is still taking the focus is lost, so it is given again.
press() {  # press WINDOW KEY
  local IFS=$' \t\n'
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

# Waits until the windows of an earlier case are gone, so that keys go to the new ones.
no_windows() {
  local IFS=$' \t\n'
  for _ in $(seq 100); do
    [ -z "$(xdotool search --onlyvisible --name '^N letter words$' 2>/dev/null)" ] && return 0
    sleep 0.1
  done
}

# act ACTIONS: ACTIONS are xdotool commands separated by ';' (key Return; type 12), given to
# the window that has the keyboard. Windows are driven by keys alone: where a control sits in
# pixels depends on the fonts of the machine.
act() {
  local IFS=';' action words
  for action in $1; do
    IFS=$' \t\n' read -r -a words <<<"$action"
    xdotool "${words[@]}"
    sleep 0.1
  done
}

# answer PID INPUT_ACTIONS MESSAGE_ACTIONS [SHOTS]: answers a program's dialogs until it ends,
# at most a minute: the input box with INPUT_ACTIONS, each message box with MESSAGE_ACTIONS.
# The input box is the first window when INPUT_ACTIONS are given, and is known again by its
# size. An answer that a window did not take (a key lost while it took the focus; Wine may
# also replace a window by a new one) is simply given again, so actions must bear repeating.
# The first sight of each kind of box is kept as SHOTS-input-box.png and SHOTS-message.png.
answer() {
  local IFS=$' \t\n' pid=$1 input=$2 message=$3 shots=${4:-}
  local input_size= id size kind deadline=$((SECONDS + 60)) last_id= last_time=0
  while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
    id=$(xdotool search --onlyvisible --name '^N letter words$' 2>/dev/null | head -n1)
    # A window just answered can stay on the screen a moment while it closes: answering it
    # again then would answer the next box. It is only answered again after a while.
    if [ -z "$id" ] || { [ "$id" = "$last_id" ] && [ $((SECONDS - last_time)) -lt 3 ]; }; then
      sleep 0.1
      continue
    fi
    sleep 0.3  # let it settle: Wine may map a window twice
    xdotool windowfocus --sync "$id" 2>/dev/null || continue
    size=$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/.*Geometry: //p')
    [ -z "$input_size" ] && [ -n "$input" ] && input_size=$size
    if [ -n "$input" ] && [ "$size" = "$input_size" ]; then kind=input-box; else kind=message; fi
    [ -n "$shots" ] && [ ! -e "$shots-$kind.png" ] && import -window root "$shots-$kind.png" 2>/dev/null
    if [ "$kind" = input-box ]; then act "$input"; else act "$message"; fi
    last_id=$id
    last_time=$SECONDS
    sleep 0.2
  done
  kill "$pid" 2>/dev/null
  wait "$pid"
}

# drive PREFIX NAME ACTIONS COMMAND...: starts a program that shows one dialog, answers it with
# ACTIONS (see answer), and prints what the program printed. The first sight of the dialog is
# kept as build/artifacts/PREFIX-NAME.png.
drive() {
  local prefix=$1 name=$2 actions=$3
  shift 3
  local output=$scratch/$prefix-$name.out
  no_windows
  "$@" >"$output" 2>&1 &
  local pid=$!
  answer "$pid" "$actions" "$actions" "$artifacts/$prefix-$name" >/dev/null 2>&1
  tr -d '\r' <"$output"
}
