#!/usr/bin/env bash
# Runs every GUI test on a private X server with a window manager on it, so the dialogs
# meet what a desktop does to their windows: a frame (a title bar also on a dialog without
# a caption, whose size reaches the program only after the window is framed), placement
# and focus. Each test runs in a process of its own: the toolkit learns a frame from the
# first dialog of a kind and assumes it for the next, so each dialog a test opens first
# meets a frame the toolkit does not know yet, as the one dialog of a real run does.
#
# Usage: gui_tests_under_wm.sh openbox|fluxbox|none path/to/test_app
set -u

window_manager=$1
tests_bin=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-wm-XXXXXX")
log="gui-$window_manager"

. "$(dirname "$0")/gui_driver.sh"
start_private_display "$window_manager" || exit 1

# "Suite." lines, then indented test names; a parameterised test's comment is dropped.
names=$("$tests_bin" --gtest_list_tests | awk '
    /^[^ ]/ { suite = $1; next }
    { print suite $1 }')
passed=0
failed=0
for name in $names; do
    if "$tests_bin" --gtest_filter="$name" >"$work/out" 2>&1; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "$log: FAIL $name"
        grep -v -e '^$' -e 'Gtk-WARNING' "$work/out" | sed "s/^/$log:   /" | tail -n 30
    fi
done
echo "$log: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
