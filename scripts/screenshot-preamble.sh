# The start every screenshot script shares; sourced, never run. Before
# sourcing, the script sets
#   shot_name     its name, for messages
#   shot_targets  the build targets it runs (space-separated)
#   shot_screen   the virtual screen, for example 1280x800
#   shot_tools    the programs it needs (Xvfb, xdotool, import, convert by default)
# Afterwards it is in the source folder with $root, $build (RV47_BUILD_DIR or
# the default preset), $program, $simulator, a private folder $work that goes
# away at the end, a private Xvfb display in $DISPLAY, and these helpers:
#   stop PID                     ends a process this script started
#   start_simulator OUT ARGS...  the radio simulator, once it says it is ready
#   crop WINDOW FILE             photographs one window
# The processes in $app_pid, $sim_pid and $xvfb_pid are ended on exit.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$(pwd)

for tool in ${shot_tools:-Xvfb xdotool import convert}; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$shot_name: $tool is missing; run scripts/setup first" >&2
        exit 1
    fi
done

# RV47_BUILD_DIR picks an already configured build folder instead of the default preset.
if [ -n "${RV47_BUILD_DIR:-}" ]; then
    build=$(cd "$RV47_BUILD_DIR" && pwd)
else
    build="$root/build/default"
    cmake --preset default >/dev/null
fi
# shellcheck disable=SC2086
cmake --build "$build" --target $shot_targets
program="$build/app/rv47"
simulator="$build/tools/radio_sim/rv47-radio-sim"
mkdir -p docs

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
sim_pid=""
stop() { # pid
    [ -n "$1" ] || return 0
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
cleanup() {
    stop "$app_pid"
    stop "$sim_pid"
    stop "$xvfb_pid"
    rm -rf "$work"
}
trap cleanup EXIT

# A private X server; it writes the display number it took to fd 3.
Xvfb -displayfd 3 -screen 0 "${shot_screen}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
if [ ! -s "$work/display" ]; then
    echo "$shot_name: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"

start_simulator() { # output file, then the simulator's arguments
    local out=$1
    shift
    "$simulator" "$@" >"$out" &
    sim_pid=$!
    for _ in $(seq 1 100); do
        grep -q '^ready' "$out" 2>/dev/null && break
        sleep 0.05
    done
    grep -q '^ready' "$out" || { echo "$shot_name: the radio simulator is not ready" >&2; exit 1; }
}

crop() { # window id, output file
    eval "$(xdotool getwindowgeometry --shell "$1")"
    import -window root "$work/root.png"
    convert "$work/root.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
    echo "$shot_name: wrote $2 (${WIDTH}x${HEIGHT})"
}
