#!/usr/bin/env bash
# Drives the real quorvane binary as a user would, on a private X server: each mode once
# through the lists, the open chooser, the parameter dialog and the save chooser, plus the
# cancelled and unreadable inputs. Every output is checked with sox or ImageMagick, every
# run must end with status 255 (-1), and a failed step leaves a screenshot.
#
# Usage: end_to_end.sh path/to/quorvane screenshot-directory
set -u

bin=$(realpath "$1")
shots=$2
mkdir -p "$shots"
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-e2e-XXXXXX")
failures=0

. "$(dirname "$0")/gui_driver.sh"
cleanup() {
    stop_all
    rm -rf "$work"
}
trap cleanup EXIT
start_xserver || exit 1

# Fixtures, made by the outside tools at test time.
fixtures=$work/fixtures
mkdir -p "$fixtures"
sox -n -r 8000 -c 1 -b 16 "$fixtures/tones.wav" synth 1 sine 440 sine 1500 remix - 2>/dev/null
sox -n -r 8000 -c 1 -b 16 "$fixtures/chirp.wav" synth 0.5 sine 200-3000 2>/dev/null
convert -size 64x64 plasma:fractal -seed 7 -colorspace Gray -depth 8 "pgm:$fixtures/plasma.pgm"
convert -size 64x64 radial-gradient: -colorspace Gray -depth 8 "pgm:$fixtures/radial.pgm"
printf 'RIFF this is not a sound' > "$fixtures/broken.wav"
printf 'P5 this is not an image' > "$fixtures/broken.pgm"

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

# A save path that cannot be written (no file can be made in /proc, not even by root) and
# a cancelled save: nothing written, nothing printed, the same exit status.
start_app unwritable-sound
answer_list '' 0
answer_list 'Snd2Snd' 3
open_file "$fixtures/tones.wav"
close_parameters 'Spectrum Translate'
save_file /proc/quorvane-e2e-output.wav
finish ''
check test ! -e /proc/quorvane-e2e-output.wav
end_case

start_app unwritable-image
answer_list '' 2
answer_list 'Sound2Image' 0
open_file "$fixtures/chirp.wav"
close_parameters 'Scan Mapping'
save_file /proc/quorvane-e2e-output.pgm
finish ''
check test ! -e /proc/quorvane-e2e-output.pgm
end_case

start_app cancel-save
answer_list '' 1
answer_list 'Img2Img' 2
open_file "$fixtures/plasma.pgm"
close_parameters 'Phase Modifier'
save_file CANCEL
finish ''
check no_outputs
end_case

if [ $failures -ne 0 ]; then
    echo "e2e: $failures run(s) failed"
    exit 1
fi
echo "e2e: all runs passed"
