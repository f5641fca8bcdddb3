# Steps shared by the scripts that drive PELTAN's windows under a bare X
# server; sourced. The sourcing script defines fail (what it shows when a
# step fails) and may set wait_seconds, how long wait_for polls (20 s if
# unset). Controls are found through the accessibility bus, so the scripts
# run under dbus-run-session.
steps_dir=$(dirname "${BASH_SOURCE[0]}")

# Polls every 0.1 s until the command succeeds.
wait_for() {
    for _ in $(seq $((${wait_seconds:-20} * 10))); do
        if eval "$1" > /dev/null 2>&1; then return 0; fi
        sleep 0.1
    done
    fail "timed out waiting for: $1"
}
windows() { xwininfo -root -tree; }
# The id of the shown window titled $1, or nothing.
shown_window() {
    local id
    for id in $(windows | grep -F "\"$1\":" | awk '{print $1}'); do
        if xwininfo -id "$id" 2> /dev/null | grep -q "Map State: IsViewable"; then
            echo "$id"
            return
        fi
    done
}
# The colour "r,g,b" of the pixel ($2, $3) of the image $1.
pixel() {
    /usr/bin/convert "$1" -crop "1x1+$2+$3" \
        -format "%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]" info:
}
# The centre "x y" of the first control that find_control.py finds with
# these arguments ([--within GROUP] WINDOW ROLE [NAME]); nothing when there
# is none.
control_at() { /usr/bin/python3 "$steps_dir/find_control.py" "$@" 2> /dev/null | head -1 | cut -f1; }
# The names of the controls found, one a line (a drop-down list is named by
# the item it shows).
control_names() { /usr/bin/python3 "$steps_dir/find_control.py" "$@" 2> /dev/null | cut -f2; }
# Clicks that control once it is shown.
click_control() {
    wait_for "[ -n \"\$(control_at $(printf '%q ' "$@"))\" ]"
    # shellcheck disable=SC2046
    xdotool mousemove $(control_at "$@") click 1
}
# Fails on any complaint of GTK in the program's output $1: a control
# given less room than it needs makes GTK say so.
no_gtk_complaints() {
    ! grep -E 'Gtk-(CRITICAL|WARNING)' "$1" || fail "GTK complained (above)"
}
