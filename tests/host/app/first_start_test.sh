#!/usr/bin/env bash
# The program PELTAN as a newcomer starts it on a desktop: an ALSA default
# device (hinted after the null device) and no JACK server. The hardware
# dialog opens by itself with the wave devices and ALSA's default chosen for
# the output and both inputs; OK and the exit store them. Then a stored
# position that would put the main window off the screen: the window opens
# on it. Last a program folder without plug-ins: the program names the
# folder where it looked for them. Nothing of the JACK library reaches the
# program's output.
# Usage: first_start_test.sh BIN_DIR
#   (under xvfb-run, 1024x768x24, and dbus-run-session)
set -euo pipefail
bin=$1
work=$(mktemp -d)
trap '[ -z "${app:-}" ] || kill "$app" 2> /dev/null || true; rm -rf "$work"' EXIT
shots=${PELTAN_SCREENS:-$work}
mkdir -p "$shots" "$work/config/PELTAN"
export XDG_CONFIG_HOME=$work/config
# A server name no server runs under, and none started for it.
export JACK_DEFAULT_SERVER="peltan-none-$$" JACK_NO_START_SERVER=1
export GSETTINGS_BACKEND=memory
# The machine's ALSA devices: the null device, then the default one.
cat > "$work/asound.conf" << 'CONF'
pcm.null { type null hint { show on description "null" } }
pcm.default { type null hint { show on description "default" } }
CONF
export ALSA_CONFIG_PATH=$work/asound.conf
store=$work/config/PELTAN/settings.reg

fail() { fail_showing "$*" "the program's output" "$work/app.log" "the settings store" "$store"; }
wait_seconds=60
source "$(dirname "$0")/../XSessionSteps.sh"
window_id() { shown_window "$1"; }
stored() { grep -qxF "$1" "$store" || fail "the store lacks $1"; }
# Starts the program of the folder $1 (the built one if none).
start_app() {
    (cd "$work" && exec "${1:-$bin}/PELTAN" >> "$work/app.log" 2>&1) &
    app=$!
}
quit_app() {
    wait_window "ペルタン"
    xdotool windowfocus --sync "$(window_id "ペルタン")"
    xdotool key Escape
    wait_exit "$app"
    app=
}

hardware="オーディオハードウェアの設定"
start_app
wait_control "$hardware" "push button" OK
wait_drawn --screen "$hardware" "$shots/hardware_dialog_first_start.png"
device=$(control_names "$hardware" "combo box" | head -1)
[ "$device" = "MMEデバイス" ] || fail "the device chosen is '$device'"
ports=$(control_names --within "入出力ポートの設定" "$hardware" "combo box" | tr '\n' ' ')
[ "$ports" = "default default default " ] || fail "the ports chosen are: $ports"
# A buffer the wave devices cannot play (they cycle through eight blocks of
# a frame at least) is refused with the sizes they take; the dialog stays.
for size in 0 1 7; do
    click_control "$hardware" text
    xdotool windowfocus --sync "$(window_id "$hardware")"
    xdotool key ctrl+a
    xdotool type --delay 20 "$size"
    click_control "$hardware" "push button" OK
    # The toolkit's warning box, which the accessibility bus calls so.
    wait_for '[ -n "$(control_at Warning label)" ]'
    range=$(control_names Warning label | grep -F "から" || true)
    [ "$range" = "8 から 10000 までの整数を入力してください。" ] || fail "buffer $size: told '$range'"
    [ "$size" != 1 ] || import -window root "$shots/hardware_buffer_refused.png"
    click_control Warning "push button" OK
    wait_for '[ -z "$(control_at Warning label)" ]'
    [ -n "$(shown_window "$hardware")" ] || fail "the hardware dialog closed on a buffer of $size"
done
click_control "$hardware" text
xdotool windowfocus --sync "$(window_id "$hardware")"
xdotool key ctrl+a
xdotool type --delay 20 "8"
click_control "$hardware" "push button" OK
quit_app
stored '"AudioDeviceName"=sz:"MMEデバイス"'
stored '"AudioBufferSize"=dword:00000008'
for name in AudioOutName AudioIn1Name AudioIn2Name; do
    stored "\"$name\"=sz:\"default\""
done

# The main window kept at (5000, 5000), far off the 1024 x 768 screen.
sed -i -e 's/^"MainDlgL"=.*/"MainDlgL"=dword:00001388/' -e 's/^"MainDlgT"=.*/"MainDlgT"=dword:00001388/' \
    -e 's/^"MainDlgR"=.*/"MainDlgR"=dword:00001518/' -e 's/^"MainDlgB"=.*/"MainDlgB"=dword:00001450/' \
    "$store"
stored '"MainDlgL"=dword:00001388'
start_app
wait_drawn --screen "ペルタン" "$shots/main_dialog_kept_off_screen.png"
on_screen "$(window_id "ペルタン")" \
    || fail "the main window is at $(window_geometry "$(window_id "ペルタン")")"
quit_app

# A program folder whose EFFECT/ holds no plug-in: the program says so,
# naming the folder, and opens with an empty effect list.
mkdir -p "$work/bare/EFFECT"
cp "$bin/PELTAN" "$work/bare/"
start_app "$work/bare"
wait_drawn --screen "PELTAN" "$shots/no_plugin_message.png"
told="PELTAN: エフェクトのプラグインが見つかりませんでした。プラグイン（.so）を次のフォルダに置いてください："
wait_for 'grep -qxF "$told" "$work/app.log"' "the message that no plug-in was found"
grep -A1 -xF "$told" "$work/app.log" | tail -1 | grep -qxF "$work/bare/EFFECT/" \
    || fail "the message does not name the folder $work/bare/EFFECT/"
xdotool windowfocus --sync "$(window_id "PELTAN")"
xdotool key Return
wait_window "ペルタン"
[ "$(control_names "ペルタン" "combo box" | head -1)" = "" ] || fail "the effect list is not empty"
quit_app
no_gtk_complaints "$work/app.log"
# The JACK driver met no server at both starts; the JACK library's own
# lines go to the program's handler, not to the output.
! grep -i jack "$work/app.log" || fail "the JACK library printed (above)"
echo "first start test passed"
