#!/usr/bin/env bash
# Drives the real quorvane binary as a user would, on a private X server: each mode once
# through the lists, the open chooser, the parameter dialog and the save chooser, plus the
# cancelled and unreadable inputs. Every output is checked with sox or ImageMagick, every
# run must end with status 255 (-1), and a failed step leaves a screenshot.
#
# Usage: end_to_end.sh path/to/quorvane screenshot-directory
# There is no window manager: Return answers a list or a chooser, Escape cancels it, and
# the parameter dialog (which has no caption) is ended by a click on its "Close" button.
set -u

bin=$(realpath "$1")
shots=$2
mkdir -p "$shots"
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-e2e-XXXXXX")
xvfb=""
app=""
failures=0

cleanup() {
    if [ -n "$app" ]; then kill -9 "$app" 2>/dev/null; fi
    if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null; fi
    rm -rf "$work"
}
trap cleanup EXIT

# A server of our own, so no other GUI test can take the keyboard focus mid-run.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "e2e: Xvfb did not start"
    exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 GTK_A11Y=none
unset SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS

# Fixtures, made by the outside tools at test time.
fixtures=$work/fixtures
mkdir -p "$fixtures"
sox -n -r 8000 -c 1 -b 16 "$fixtures/tones.wav" synth 1 sine 440 sine 1500 remix - 2>/dev/null
sox -n -r 8000 -c 1 -b 16 "$fixtures/chirp.wav" synth 0.5 sine 200-3000 2>/dev/null
convert -size 64x64 plasma:fractal -seed 7 -colorspace Gray -depth 8 "pgm:$fixtures/plasma.pgm"
convert -size 64x64 radial-gradient: -colorspace Gray -depth 8 "pgm:$fixtures/radial.pgm"
printf 'RIFF this is not a sound' > "$fixtures/broken.wav"
printf 'P5 this is not an image' > "$fixtures/broken.pgm"

# --- steps ------------------------------------------------------------------------------

case_name=""
case_dir=""
case_failed=0
last_window=""

fail() {
    local shot="$shots/e2e-$case_name.png"
    xwd -root -display "$DISPLAY" 2>/dev/null | convert xwd:- "$shot" 2>/dev/null
    echo "e2e: FAIL [$case_name] $*"
    echo "e2e: screenshot: $shot"
    if [ -f "$case_dir/stderr" ]; then
        grep -v -e dconf -e '^$' -e 'Gtk-WARNING' "$case_dir/stderr" | tail -n 5 | sed 's/^/e2e:   stderr: /'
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

# Prints the id of a visible window of the application whose title matches, other than
# the window the last step answered; gives up after 20 s or when the application ended.
wait_window() {
    local pattern=$1 deadline=$((SECONDS + 20)) w
    while [ $SECONDS -lt $deadline ]; do
        for w in $(xdotool search --all --onlyvisible --pid "$app" --name "$pattern" 2>/dev/null); do
            if [ "$w" != "$last_window" ]; then
                last_window=$w
                echo "$w"
                return 0
            fi
        done
        kill -0 "$app" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

focus() {
    xdotool mousemove --window "$1" 20 20
    xdotool windowfocus --sync "$1" 2>/dev/null
    # Let the toolkit take the focus before the first key.
    sleep 0.3
}

# Answers a list: Down n times from the preselected first entry, then Return (or Escape).
answer_list() {
    local title=$1 downs=$2 key=${3:-Return} w
    [ $case_failed -eq 0 ] || return 1
    w=$(wait_window "^$title\$") || { fail "no list titled '$title'"; return 1; }
    focus "$w"
    for _ in $(seq "$downs"); do xdotool key Down; done
    xdotool key "$key"
}

open_file() {
    local path=$1 w
    [ $case_failed -eq 0 ] || return 1
    w=$(wait_window '^Choose file$') || { fail "no open chooser"; return 1; }
    focus "$w"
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
    local title=$1 w X Y WIDTH HEIGHT SCREEN WINDOW
    [ $case_failed -eq 0 ] || return 1
    w=$(wait_window "^$title\$") || { fail "no parameter dialog titled '$title'"; return 1; }
    sleep 0.3
    eval "$(xdotool getwindowgeometry --shell "$w")"
    # "Close" is centred at the bottom edge of the dialog.
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 12)) click 1
}

# Saves under the typed full path, or with Return alone under the proposed name.
save_file() {
    local path=$1 w
    [ $case_failed -eq 0 ] || return 1
    w=$(wait_window '^Choose file$') || { fail "no save chooser"; return 1; }
    focus "$w"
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
        echo "e2e: ok   [$case_name]"
    else
        failures=$((failures + 1))
    fi
}

# --- output checks, all by outside tools ------------------------------------------------

is_mono16_wav() {  # file, expected samples (or "any")
    [ -f "$1" ] || { echo "e2e:   missing $1"; return 1; }
    [ "$(soxi -t "$1")" = "wav" ] && [ "$(soxi -c "$1")" = 1 ] && [ "$(soxi -b "$1")" = 16 ] &&
        { [ "$2" = any ] || [ "$(soxi -s "$1")" = "$2" ]; } && [ "$(soxi -s "$1")" -gt 0 ]
}

peak_is_full_scale() {
    local peak
    peak=$(sox "$1" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
    awk -v p="$peak" 'BEGIN { exit !(p > 0.99) }'
}

rough_frequency_below() {
    local f
    f=$(sox "$1" -n stat 2>&1 | awk '/Rough +frequency/ {print $3}')
    [ -n "$f" ] && [ "$f" -lt "$2" ]
}

is_pgm() {  # file, expected "WxH" (or "square")
    [ -f "$1" ] || { echo "e2e:   missing $1"; return 1; }
    [ "$(head -c 2 "$1")" = "P5" ] || return 1
    local size
    size=$(identify -format '%wx%h' "$1") || return 1
    if [ "$2" = square ]; then
        [ "${size%x*}" = "${size#*x}" ] && [ "${size%x*}" -gt 1 ]
    else
        [ "$size" = "$2" ]
    fi
}

not_flat() {
    local sd
    sd=$(identify -format '%[fx:standard_deviation]' "$1") || return 1
    awk -v s="$sd" 'BEGIN { exit !(s > 0.01) }'
}

no_outputs() {
    ! ls "$case_dir" | grep -q -e '^output' -e '\.wav$' -e '\.pgm$'
}

# --- the runs ---------------------------------------------------------------------------

# Sound 2 Sound, "Filter" at its defaults (a 1000 Hz low pass): OK at once everywhere, so
# the preselected entries and the proposed "output.wav" are used; the 1500 Hz tone goes.
start_app sound2sound
answer_list '' 0
answer_list 'Snd2Snd' 0
open_file "$fixtures/tones.wav"
close_parameters 'Filter'
save_file ''
finish ''
check is_mono16_wav "$case_dir/output.wav" 8000
check peak_is_full_scale "$case_dir/output.wav"
check rough_frequency_below "$case_dir/output.wav" 700
end_case

# Image 2 Image, the last effect "Stretch", saved under a typed path.
start_app image2image
answer_list '' 1
answer_list 'Img2Img' 3
open_file "$fixtures/plasma.pgm"
close_parameters 'Stretch'
save_file "$case_dir/stretched.pgm"
finish ''
check is_pgm "$case_dir/stretched.pgm" 64x64
check not_flat "$case_dir/stretched.pgm"
end_case

# Sound 2 Image, "Zigzag": the save chooser proposes "output.pgm".
start_app sound2image
answer_list '' 2
answer_list 'Sound2Image' 1
open_file "$fixtures/chirp.wav"
close_parameters 'Zigzag'
save_file ''
finish ''
check is_pgm "$case_dir/output.pgm" square
check not_flat "$case_dir/output.pgm"
end_case

# Image 2 Sound, "Fractal", saved under a typed path.
start_app image2sound
answer_list '' 3
answer_list 'Image2Sound' 2
open_file "$fixtures/radial.pgm"
close_parameters 'Fractal Mapping'
save_file "$case_dir/fractal.wav"
finish ''
check is_mono16_wav "$case_dir/fractal.wav" any
end_case

# Cancelling the mode list ends the run at once, silently.
start_app cancel-mode
answer_list '' 0 Escape
finish ''
check no_outputs
end_case

# Cancelling the input chooser of "Sound 2 Sound" gives the audio error line.
start_app cancel-sound-input
answer_list '' 0
answer_list 'Snd2Snd' 0
open_file CANCEL
finish $'ERROR: Could not import audio file.\n'
check no_outputs
end_case

# Cancelling the input chooser of a mapping flow ends without a line.
start_app cancel-mapping-input
answer_list '' 2
answer_list 'Sound2Image' 0
open_file CANCEL
finish ''
check no_outputs
end_case

# Unreadable inputs of the effect flows: the error line, no dialog left open.
start_app broken-sound
answer_list '' 0
answer_list 'Snd2Snd' 1
open_file "$fixtures/broken.wav"
finish $'ERROR: Could not import audio file.\n'
end_case

start_app broken-image
answer_list '' 1
answer_list 'Img2Img' 0
open_file "$fixtures/broken.pgm"
finish $'ERROR: Could not import image file.\n'
end_case

if [ $failures -ne 0 ]; then
    echo "e2e: $failures run(s) failed"
    exit 1
fi
echo "e2e: all runs passed"
