# Shared by the end-to-end test and scripts/screenshots: starts a private X server and
# drives one run of the quorvane binary at a time through its dialogs with xdotool.
# The caller sets bin (the binary), shots (where a failed step leaves its screenshot) and
# work (a scratch directory), sources this file, and calls start_xserver.
#
# There is no window manager: Return answers a list or a chooser, Escape cancels it, and
# the parameter dialog (which has no caption) is ended by a click on its "Close" button.

# The prefix of every line this driver prints.
log=${log:-e2e}
xvfb=""
app=""

start_xserver() {
    # A server of our own, so no other GUI test can take the keyboard focus mid-run.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    if [ ! -s "$work/display" ]; then
        echo "$log: Xvfb did not start"
        return 1
    fi
    export DISPLAY=":$(head -n1 "$work/display")"
    export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 GTK_A11Y=none
    unset SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS
}

stop_all() {
    if [ -n "$app" ]; then kill -9 "$app" 2>/dev/null; fi
    if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null; fi
}

case_name=""
case_dir=""
case_failed=0
last_window=""

fail() {
    local shot="$shots/e2e-$case_name.png"
    xwd -root -display "$DISPLAY" 2>/dev/null | convert xwd:- "$shot" 2>/dev/null
    echo "$log: FAIL [$case_name] $*"
    echo "$log: screenshot: $shot"
    if [ -f "$case_dir/stderr" ]; then
        grep -v -e dconf -e '^$' -e 'Gtk-WARNING' "$case_dir/stderr" | tail -n 5 | sed "s/^/$log:   stderr: /"
    fi
    case_failed=1
    return 1
}

start_app() {
    case_name=$1
    case_dir=$work/$case_name
    case_failed=0
    last_window=""
    mkdir -p "$case_dir"
    # The chooser opens in the working directory, where the proposed names are saved.
    (cd "$case_dir" && HOME=$case_dir exec "$bin" >"$case_dir/stdout" 2>"$case_dir/stderr") &
    app=$!
}

# Sets found to a visible window of the application whose title matches, other than the
# window the last step answered; gives up after 20 s or when the application ended.
found=""
wait_window() {
    local pattern=$1 deadline=$((SECONDS + 20)) w
    found=""
    while [ $SECONDS -lt $deadline ]; do
        for w in $(xdotool search --all --onlyvisible --pid "$app" --name "$pattern" 2>/dev/null); do
            if [ "$w" != "$last_window" ]; then
                found=$w
                return 0
            fi
        done
        kill -0 "$app" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# Like wait_window, and that window is the one the step answers.
answer_window() {
    wait_window "$1" || return 1
    last_window=$found
}

focus() {
    xdotool mousemove --window "$1" 20 20
    xdotool windowfocus --sync "$1" 2>/dev/null
    # Let the toolkit take the focus before the first key.
    sleep 0.3
}

# Answers a list: Down n times from the preselected first entry, then Return (or Escape).
answer_list() {
    local title=$1 downs=$2 key=${3:-Return}
    [ $case_failed -eq 0 ] || return 1
    answer_window "^$title\$" || { fail "no list titled '$title'"; return 1; }
    focus "$found"
    for _ in $(seq "$downs"); do xdotool key Down; done
    xdotool key "$key"
}

open_file() {
    local path=$1
    [ $case_failed -eq 0 ] || return 1
    answer_window '^Choose file$' || { fail "no open chooser"; return 1; }
    focus "$found"
    if [ "$path" = "CANCEL" ]; then
        xdotool key Escape
        return 0
    fi
    xdotool key ctrl+l
    sleep 0.3
    xdotool type --delay 10 "$path"
    sleep 0.2
    xdotool key Return
}

close_parameters() {
    local title=$1 X Y WIDTH HEIGHT SCREEN WINDOW
    [ $case_failed -eq 0 ] || return 1
    answer_window "^$title\$" || { fail "no parameter dialog titled '$title'"; return 1; }
    sleep 0.3
    eval "$(xdotool getwindowgeometry --shell "$found")"
    # "Close" is centred at the bottom edge of the dialog.
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 12)) click 1
}

# Saves a picture of the window with this title (the same window stays for the next step).
capture_window() {
    local title=$1 out=$2
    [ $case_failed -eq 0 ] || return 1
    wait_window "^$title\$" || { fail "no window titled '$title'"; return 1; }
    # Let the toolkit finish drawing it.
    sleep 0.5
    xwd -id "$found" -display "$DISPLAY" | convert xwd:- -strip -define png:exclude-chunks=date,time "$out" || fail "could not capture '$title'"
}

# Saves under the typed full path, with Return alone under the proposed name, or cancels.
save_file() {
    local path=$1
    [ $case_failed -eq 0 ] || return 1
    answer_window '^Choose file$' || { fail "no save chooser"; return 1; }
    focus "$found"
    if [ "$path" = "CANCEL" ]; then
        xdotool key Escape
        return 0
    fi
    if [ -n "$path" ]; then
        xdotool key ctrl+a
        xdotool type --delay 10 "$path"
        sleep 0.2
    fi
    xdotool key Return
}

# Waits for the end of the run and checks the status and the exact standard output.
finish() {
    local expected_stdout=$1 deadline=$((SECONDS + 30)) status
    while kill -0 "$app" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
    if kill -0 "$app" 2>/dev/null; then
        [ $case_failed -eq 1 ] || fail "still running after the last step"
        kill -9 "$app" 2>/dev/null
        wait "$app" 2>/dev/null
        app=""
        return 1
    fi
    wait "$app"
    status=$?
    app=""
    [ $case_failed -eq 0 ] || return 1
    [ "$status" -eq 255 ] || { fail "exit status $status, expected 255"; return 1; }
    printf '%s' "$expected_stdout" >"$case_dir/expected-stdout"
    cmp -s "$case_dir/stdout" "$case_dir/expected-stdout" ||
        { fail "standard output was '$(cat "$case_dir/stdout")'"; return 1; }
}

check() {
    [ $case_failed -eq 0 ] || return 1
    "$@" || { fail "check failed: $*"; return 1; }
}

end_case() {
    if [ $case_failed -eq 0 ]; then
        echo "$log: ok   [$case_name]"
    else
        failures=$((failures + 1))
    fi
}

