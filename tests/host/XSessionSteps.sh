# Steps shared by the scripts that drive PELTAN's windows under a bare X
# server; sourced. The sourcing script defines fail (what it shows when a
# step fails, mostly through fail_showing) and may set wait_seconds, how long each wait lasts at most
# (20 s if unset). Every step waits for the state it checks (a window, a
# control's state on the accessibility bus, pixels, a file) and fails naming
# what did not come. Controls are found through the accessibility bus, so
# the scripts run under dbus-run-session.
steps_dir=$(dirname "${BASH_SOURCE[0]}")

# Ends a failed test: says what failed ($1), then shows the files named by
# the pairs of arguments after it (a title, a file).
fail_showing() {
    echo "FAILED: $1"
    shift
    while [ $# -ge 2 ]; do
        echo "--- $1:"
        cat "$2" 2> /dev/null || true
        shift 2
    done
    exit 1
}

# Polls every 0.1 s until the shell condition $1 holds; fails after
# wait_seconds naming what did not come ($2, else the condition itself).
wait_for() {
    local limit=${wait_seconds:-20}
    local deadline=$((SECONDS + limit))
    until eval "$1" > /dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || fail "${2:-$1}: not there after $limit s"
        sleep 0.1
    done
}
windows() { xwininfo -root -tree; }
viewable() { xwininfo -id "$1" 2> /dev/null | grep -q "Map State: IsViewable"; }
# Waits for the program of process id $1 to end.
wait_exit() { wait_for "! kill -0 $1" "the program's end"; }
# The id of the shown window titled $1, or nothing.
shown_window() {
    local id
    for id in $(windows | grep -F "\"$1\":" | awk '{print $1}'); do
        if viewable "$id"; then
            echo "$id"
            return
        fi
    done
}
wait_window() { wait_for "[ -n \"\$(shown_window $(printf %q "$1"))\" ]" "the window \"$1\""; }
wait_window_gone() {
    wait_for "[ -z \"\$(shown_window $(printf %q "$1"))\" ]" "the window \"$1\" closing"
}
# The window $1's rectangle as "WIDTHxHEIGHT+LEFT+TOP".
window_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
        /Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h "+" x "+" y}'
}
# Whether the window $1 lies wholly on the screen.
on_screen() {
    local w h x y sw sh
    IFS='x+' read -r w h x y <<< "$(window_geometry "$1")"
    read -r sw sh <<< "$(xwininfo -root | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}')"
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$sw" ] && [ $((y + h)) -le "$sh" ]
}
# The id of a pop-up shown on the screen (an open menu, a drop-down list's
# items: windows no window manager sees), or nothing.
shown_popup() {
    local id
    for id in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do
        if xwininfo -id "$id" | grep -q "Override Redirect State: yes" && viewable "$id" \
            && on_screen "$id"; then
            echo "$id"
            return
        fi
    done
}
wait_popup() { wait_for '[ -n "$(shown_popup)" ]' "$1 open"; }
wait_popup_gone() { wait_for '[ -z "$(shown_popup)" ]' "$1 closing"; }
# Sends the keys $2... to the shown window titled $1.
press() {
    wait_window "$1"
    xdotool windowfocus --sync "$(shown_window "$1")"
    xdotool key --clearmodifiers "${@:2}"
}
# Opens item $1 (counted from 1) of the main window's settings menu.
menu_item() {
    press "ペルタン" F10
    wait_popup "the settings menu"
    for _ in $(seq "$1"); do xdotool key Down; done
    xdotool key Return
}
# The colour "r,g,b" of the pixel ($2, $3) of the image $1.
pixel() {
    /usr/bin/convert "$1" -crop "1x1+$2+$3" \
        -format "%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]" info:
}
# The pixels of the image $1 that differ from the "x y r,g,b" lines on
# standard input, one "x y: r,g,b, expected r,g,b" a line.
pixels_differing() {
    local x y colour got
    while read -r x y colour; do
        got=$(pixel "$1" "$x" "$y")
        [ "$got" = "$colour" ] || echo "($x, $y): $got, expected $colour"
    done
}
# Takes pictures of the whole screen into $1 until its pixels are the
# "x y r,g,b" lines on standard input; $2 says what they show. Fails
# naming the pixels that still differ.
wait_pixels() {
    local image=$1 what=$2 expected limit=${wait_seconds:-20}
    local deadline=$((SECONDS + limit))
    expected=$(cat)
    while :; do
        import -window root "$image"
        [ -n "$(pixels_differing "$image" <<< "$expected")" ] || return 0
        [ "$SECONDS" -lt "$deadline" ] || fail "$what: not on the screen after $limit s;" \
            "pixels differ: $(pixels_differing "$image" <<< "$expected" | paste -sd ';')"
        sleep 0.1
    done
}
# Takes pictures of the shown window titled $1 (of the whole screen with
# --screen) until two in a row are the same and not of one colour, and
# keeps the last as the PNG file $2: the window as it stays once drawn.
wait_drawn() {
    local whole=0
    if [ "$1" = --screen ]; then
        whole=1
        shift
    fi
    local title=$1 picture=$2 limit=${wait_seconds:-20} id previous latest
    local deadline=$((SECONDS + limit))
    wait_window "$title"
    previous=$(mktemp --suffix=.ppm)
    latest=$(mktemp --suffix=.ppm)
    : > "$previous"
    while :; do
        id=$(shown_window "$title")
        [ "$whole" = 0 ] || id=root
        if [ -n "$id" ] && import -window "$id" "$latest" 2> /dev/null \
            && cmp -s "$previous" "$latest" \
            && [ "$(/usr/bin/convert "$latest" -format %k info:)" -gt 1 ]; then
            break
        fi
        [ "$SECONDS" -lt "$deadline" ] || fail "the window \"$title\" drawn to stay: not after $limit s"
        cp "$latest" "$previous"
        sleep 0.1
    done
    /usr/bin/convert "$latest" "$picture"
    rm -f "$previous" "$latest"
}
# The centre "x y" of the first control that find_control.py finds with
# these arguments ([--within GROUP] WINDOW ROLE [NAME]); nothing when there
# is none.
control_at() { /usr/bin/python3 "$steps_dir/find_control.py" "$@" 2> /dev/null | head -1 | cut -f1; }
# The names of the controls found, one a line (a drop-down list is named by
# the item it shows, a text field by its text).
control_names() { /usr/bin/python3 "$steps_dir/find_control.py" "$@" 2> /dev/null | cut -f2; }
# Waits for the control found with these arguments to be shown.
wait_control() {
    wait_for "[ -n \"\$(control_at $(printf '%q ' "$@"))\" ]" "the control: $*"
}
# Waits for the first control found with the arguments before the last to
# be named as the last says: [--within GROUP] WINDOW ROLE NAME.
wait_control_named() {
    local name=${*: -1}
    local find=("${@:1:$#-1}")
    wait_for "[ \"\$(control_names $(printf '%q ' "${find[@]}") | head -1)\" = $(printf %q "$name") ]" \
        "the control ${find[*]} named \"$name\""
}
# Clicks that control once it is shown.
click_control() {
    wait_control "$@"
    # shellcheck disable=SC2046
    xdotool mousemove $(control_at "$@") click 1
}
# Fails on any complaint of GTK in the program's output $1: a control
# given less room than it needs makes GTK say so.
no_gtk_complaints() {
    ! grep -E 'Gtk-(CRITICAL|WARNING)' "$1" || fail "GTK complained (above)"
}
