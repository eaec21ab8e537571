#!/usr/bin/env bash
# Runs one acceptance script of this folder on a private desktop of its own: a virtual screen (Xvfb), a D-Bus
# session bus, and the accessibility (AT-SPI) bus with its registry, through which the script reads the
# programs' windows (atspi.py). However the script ends, every process of that desktop is ended, the programs
# the script started included, and the scratch folder that holds the desktop's sockets, logs and the script's
# temporary files is removed.
#
#   usage: lumora/tests/acceptance/run-session.sh SCRIPT.py   (from the project folder, after a build)
#
# Needs the Debian packages xvfb, xdotool, dbus, at-spi2-core and python3-pyatspi, and runs the script with
# Debian's own /usr/bin/python3, the one that sees python3-pyatspi. Exits with the script's exit code; after a
# failure it shows the end of each log first.
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 SCRIPT.py" >&2
    exit 2
fi
script="$1"
for program in /usr/bin/Xvfb /usr/bin/dbus-daemon /usr/bin/dbus-send /usr/libexec/at-spi-bus-launcher \
    /usr/libexec/at-spi2-registryd /usr/bin/xdotool /usr/bin/python3; do
    if [ ! -x "$program" ]; then
        echo "$0: $program is missing: apt-get install xvfb xdotool dbus at-spi2-core python3-pyatspi" >&2
        exit 3
    fi
done

work="$(mktemp -d "${TMPDIR:-/tmp}/lumora-acceptance.XXXXXX")"
session=""  # the process group of the desktop and everything started on it

# Whether a process of the session's group still runs; a zombie, ended but not yet reaped, counts as ended.
session_running() {
    local stat line state group
    for stat in /proc/[0-9]*/stat; do
        read -r line 2>/dev/null <"$stat" || continue
        # After the command name in parentheses: state, parent, process group.
        read -r state _ group _ <<<"${line##*) }"
        [ "$group" != "$session" ] || [ "$state" = Z ] || return 0
    done
    return 1
}

end_session() {
    local code=$? log
    trap - EXIT INT TERM HUP
    if [ -n "$session" ]; then
        kill -TERM -- "-$session" 2>/dev/null || true
        for _ in {1..50}; do
            session_running || break
            sleep 0.1
        done
        if session_running; then
            echo "$0: processes of the session ignored SIGTERM; killing them" >&2
            kill -KILL -- "-$session" 2>/dev/null || true
        fi
        wait 2>/dev/null || true
    fi
    if [ "$code" -ne 0 ]; then
        for log in "$work"/*.log; do
            [ -s "$log" ] || continue
            echo "--- the last lines of ${log##*/}" >&2
            tail -n 20 "$log" >&2
        done
    fi
    rm -rf "$work"
    exit "$code"
}
trap end_session EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# Waits up to ten seconds for the command to succeed.
wait_for() {
    for _ in {1..100}; do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# Whether a program owns the name of the accessibility bus on the session bus. Asked without starting one: a call
# to that name before its launcher owns it would have D-Bus start a second launcher.
accessibility_bus_named() {
    dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus | grep -q true
}

start_session() {
    # A screen that keeps its root window's properties when its last client leaves (-noreset): the
    # accessibility launcher publishes its bus there. The server picks a free display and writes its number.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    wait_for grep -q . "$work/display" || { echo "Xvfb did not start" >&2; return 3; }
    DISPLAY=":$(cat "$work/display")"
    export DISPLAY

    dbus-daemon --session --nofork --nopidfile --address="unix:dir=$work" --print-address=3 \
        3>"$work/session-bus" >"$work/session-bus.log" 2>&1 &
    wait_for grep -q . "$work/session-bus" || { echo "the D-Bus session bus did not start" >&2; return 3; }
    DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$work/session-bus")"
    export DBUS_SESSION_BUS_ADDRESS
    # The accessibility launcher keeps its socket in the runtime folder, and Qt wants one of its own.
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    # The script's and the programs' temporary files go into the scratch folder as well.
    export TMPDIR="$work"
    # Another desktop's accessibility bus must not answer the script.
    unset AT_SPI_BUS_ADDRESS WAYLAND_DISPLAY

    # The launcher starts the accessibility bus and says that accessibility is on (--a11y=1).
    /usr/libexec/at-spi-bus-launcher --launch-immediately --a11y=1 >"$work/at-spi-bus-launcher.log" 2>&1 &
    wait_for accessibility_bus_named || { echo "the accessibility bus did not start" >&2; return 3; }
    local address
    address="$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress)"
    address="${address// /}"
    # The registry, which lists the programs on the accessibility bus, started here rather than on demand.
    /usr/libexec/at-spi2-registryd >"$work/at-spi2-registryd.log" 2>&1 &
    wait_for dbus-send --bus="$address" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetNameOwner string:org.a11y.atspi.Registry ||
        { echo "the accessibility registry did not start" >&2; return 3; }

    # Qt 6 puts its widgets on the accessibility bus only when asked; the screen is an X server.
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb
    /usr/bin/python3 "$script"
}

# As a job of its own, the session gets a process group of its own, which every process it starts joins; ending
# that group ends them all.
set -m
start_session </dev/null &
session=$!
set +m
code=0
wait "$session" || code=$?
exit "$code"
