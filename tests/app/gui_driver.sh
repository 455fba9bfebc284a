# Shared by the end-to-end test, the window-manager runs of the GUI tests and
# scripts/screenshots: starts a private X server, with a window manager on it or none, and
# drives one run of the quorvane binary at a time through its dialogs with xdotool.
# The caller sets bin (the binary), shots (where a failed step leaves its screenshot) and
# work (a scratch directory), sources this file, and calls start_private_display (which
# also cleans up on exit) or start_xserver with a cleanup of its own.
#
# Return answers a list or a chooser, Escape cancels it, and the parameter dialog (which
# has no caption of its own) is ended by a click on its "Close" button.

# The prefix of every line this driver prints.
log=${log:-e2e}
xvfb=""
app=""

wm=none
wm_pid=""

# Starts the server, and the window manager named by the argument on it: none (the
# default), openbox or fluxbox, both of which frame every window and take the focus as
# desktops do.
start_xserver() {
    wm=${1:-none}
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
    start_window_manager
}

# The window manager keeps its settings under a home of its own in the scratch directory.
start_window_manager() {
    local home=$work/wm-home
    mkdir -p "$home"
    case $wm in
        none) return 0 ;;
        openbox) (HOME=$home exec openbox --sm-disable >"$work/wm.log" 2>&1) & ;;
        fluxbox) (HOME=$home exec fluxbox >"$work/wm.log" 2>&1) & ;;
        *)
            echo "$log: unknown window manager '$wm'"
            return 1
            ;;
    esac
    wm_pid=$!
    # It is ready once it has announced itself on the root window.
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        kill -0 "$wm_pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "$log: $wm did not start"
    sed "s/^/$log:   $wm: /" "$work/wm.log" | tail -n 5
    return 1
}

# start_xserver, and everything it started, and the scratch directory, gone again when
# the caller exits.
start_private_display() {
    trap 'stop_all; rm -rf "$work"' EXIT
    start_xserver "$1"
}

stop_all() {
    if [ -n "$app" ]; then kill -9 "$app" 2>/dev/null; fi
    if [ -n "$wm_pid" ]; then
        # Killed outright, and before its server: fluxbox can hang in its own handler of
        # a plain kill, and would stay behind for good once the server is gone.
        kill -9 "$wm_pid" 2>/dev/null
        wait "$wm_pid" 2>/dev/null
    fi
    if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null; fi
}

case_name=""
case_dir=""
case_failed=0
last_window=""
# The lines of standard error written while a path was typed into a file chooser, as
# "first:last" pairs; typed_from is the first line of the typing under way.
typed_lines=""
typed_from=""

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
    typed_lines=""
    typed_from=""
    mkdir -p "$case_dir"
    # The chooser opens in the working directory, where the proposed names are saved.
    (cd "$case_dir" && HOME=$case_dir exec "$bin" >"$case_dir/stdout" 2>"$case_dir/stderr") &
    app=$!
}

# A typing into a chooser, up to the Return that ends it.
typing_starts() {
    typed_from=$(($(wc -l <"$case_dir/stderr") + 1))
}

typing_done() {
    [ -n "$typed_from" ] || return 0
    typed_lines="$typed_lines $typed_from:$(wc -l <"$case_dir/stderr")"
    typed_from=""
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
    # A window manager decides the focus: ask it to activate the window.
    if [ "$wm" != none ]; then xdotool windowactivate --sync "$1" 2>/dev/null; fi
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
    typing_starts
    xdotool key ctrl+l
    sleep 0.3
    xdotool type --delay 10 "$path"
    sleep 0.2
    xdotool key Return
    typing_done
}

# Sets X, Y, WIDTH and HEIGHT to the client area of a window on the screen. (xdotool's
# own geometry counts a window manager's frame offset twice.)
window_geometry() {
    eval "$(xwininfo -id "$1" | awk '
        /Absolute upper-left X:/ { print "X=" $NF }
        /Absolute upper-left Y:/ { print "Y=" $NF }
        /^ *Width:/ { print "WIDTH=" $NF }
        /^ *Height:/ { print "HEIGHT=" $NF }')"
}

close_parameters() {
    local title=$1 X Y WIDTH HEIGHT
    [ $case_failed -eq 0 ] || return 1
    answer_window "^$title\$" || { fail "no parameter dialog titled '$title'"; return 1; }
    sleep 0.3
    window_geometry "$found"
    # A picture of the dialog with the frame around it, if it has one, beside the others.
    xwd -root -display "$DISPLAY" 2>/dev/null | convert xwd:- -crop \
        "$((WIDTH + 60))x$((HEIGHT + 60))+$((X > 30 ? X - 30 : 0))+$((Y > 30 ? Y - 30 : 0))" \
        +repage "$shots/dialog-$case_name.png" 2>/dev/null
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
        typing_starts
        xdotool key ctrl+a
        xdotool type --delay 10 "$path"
        sleep 0.2
    fi
    xdotool key Return
    typing_done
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
    toolkit_kept_quiet
}

# The program's standard error, kept beside the screenshots, has no complaint of the
# toolkit about the program's own windows. The file chooser's own complaints while a path
# is typed into it are GTK's business and pass.
toolkit_kept_quiet() {
    local complaints
    cp "$case_dir/stderr" "$shots/$case_name.stderr" 2>/dev/null
    complaints=$(awk -v typed="$typed_lines" '
        BEGIN { n = split(typed, pairs, " ") }
        /Gtk-(CRITICAL|WARNING)/ {
            for (i = 1; i <= n; i++) {
                split(pairs[i], range, ":")
                if (FNR >= range[1] && FNR <= range[2]) next
            }
            print
        }' "$case_dir/stderr")
    [ -z "$complaints" ] && return 0
    fail "the toolkit complained on standard error:"
    printf '%s\n' "$complaints" | sort | uniq -c | sed "s/^/$log:   /"
    return 1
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

