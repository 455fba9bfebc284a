#!/usr/bin/env bash
# Drives the real quorvane binary as a user would, on a private X server: every entry of
# every list once through the mode list, its own list, the open chooser, the parameter
# dialog (whose caption names the process the entry built) and the save chooser, plus the
# cancelled and unreadable inputs. Every output is checked with sox or ImageMagick, every
# run must end with status 255 (-1), and a failed step leaves a screenshot.
#
# The same runs go under a window manager when one is named (openbox or fluxbox); a run
# also fails when the toolkit complains about the program's windows on standard error.
#
# Usage: end_to_end.sh path/to/quorvane screenshot-directory [openbox|fluxbox|none]
set -u

bin=$(realpath "$1")
shots=$2
window_manager=${3:-none}
mkdir -p "$shots"
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-e2e-XXXXXX")
failures=0

. "$(dirname "$0")/gui_driver.sh"
start_private_display "$window_manager" || exit 1

# Fixtures, made by the outside tools at test time.
fixtures=$work/fixtures
mkdir -p "$fixtures"
sox -n -r 8000 -c 1 -b 16 "$fixtures/tones.wav" synth 1 sine 440 sine 1500 remix - 2>/dev/null
sox -n -r 8000 -c 1 -b 16 "$fixtures/chirp.wav" synth 0.5 sine 200-3000 2>/dev/null
convert -size 64x64 plasma:fractal -seed 7 -colorspace Gray -depth 8 "pgm:$fixtures/plasma.pgm"
# Not square, so rows and columns cannot swap unseen, and spanning the bytes 1 to 255: the
# export's normalisation then maps every pixel back to its own byte, within one level.
convert -seed 3 -size 64x48 plasma:fractal -colorspace Gray -auto-level +level 0.4%,100% \
    -depth 8 "pgm:$fixtures/levels.pgm"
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

# --- one run per list entry -------------------------------------------------------------

# The checks of an entry's output at the entry's defaults.

low_passed() {  # "Filter" at its defaults is a 1000 Hz low pass: the 1500 Hz tone goes.
    is_mono16_wav "$1" 8000 && peak_is_full_scale "$1" && rough_frequency_below "$1" 700
}

sound_as_long() {
    is_mono16_wav "$1" 8000 && peak_is_full_scale "$1"
}

any_sound() {
    is_mono16_wav "$1" any
}

image_as_large() {
    is_pgm "$1" 64x48 && not_flat "$1"
}

# "AmplitudePhase" at its defaults only scales the spectrum, which the export normalises
# away: the input comes back, within one level of rounding.
same_as_input() {
    local diff
    is_pgm "$1" 64x48 || return 1
    diff=$(convert "$1" "$fixtures/levels.pgm" -compose difference -composite \
        -format '%[fx:maxima * 255]' info:) || return 1
    awk -v d="$diff" 'BEGIN { exit !(d < 1.5) }' ||
        { echo "e2e:   output differs from the input by up to $diff levels"; return 1; }
}

square_image() {
    is_pgm "$1" square && not_flat "$1"
}

# Mode entry | list caption | entry | caption of its parameter dialog | input | saved as |
# check of the output. Every entry of every list has its row. Saving as output.wav or
# output.pgm takes the name the chooser proposes; another name is typed.
while IFS='|' read -r mode list entry title input saved verdict <&3; do
    start_app "$list-$entry"
    answer_list '' "$mode"
    answer_list "$list" "$entry"
    open_file "$fixtures/$input"
    close_parameters "$title"
    case $saved in
        output.wav | output.pgm) save_file '' ;;
        *) save_file "$case_dir/$saved" ;;
    esac
    finish ''
    check "$verdict" "$case_dir/$saved"
    end_case
done 3<<'EOF'
0|Snd2Snd|0|Filter|tones.wav|output.wav|low_passed
0|Snd2Snd|1|Amplitude/Phase modifier|tones.wav|output.wav|sound_as_long
0|Snd2Snd|2|Phase Change|tones.wav|output.wav|sound_as_long
0|Snd2Snd|3|Spectrum Translate|tones.wav|output.wav|sound_as_long
1|Img2Img|0|Filter|levels.pgm|output.pgm|image_as_large
1|Img2Img|1|Filter|levels.pgm|output.pgm|same_as_input
1|Img2Img|2|Phase Modifier|levels.pgm|output.pgm|image_as_large
1|Img2Img|3|Stretch|levels.pgm|stretched.pgm|image_as_large
2|Sound2Image|0|Scan Mapping|chirp.wav|output.pgm|square_image
2|Sound2Image|1|Zigzag|chirp.wav|output.pgm|square_image
2|Sound2Image|2|Fractal Mapping|chirp.wav|output.pgm|square_image
3|Image2Sound|0|Scan Mapping|radial.pgm|output.wav|any_sound
3|Image2Sound|1|Zigzag|radial.pgm|output.wav|any_sound
3|Image2Sound|2|Fractal Mapping|radial.pgm|fractal.wav|any_sound
EOF

# --- cancels and failures ---------------------------------------------------------------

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
