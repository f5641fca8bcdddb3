#!/usr/bin/env bash
# What a performer meets on the desktop, on the screen and at the font scale
# the test runs with (the X server's screen, GDK_DPI_SCALE): keys act on what
# is open (Esc and Enter in the settings menu opened with F10 or the mouse
# and in the effect list's and the hardware dialog's drop-downs, Esc in the
# tempo field's pop-up) and end the program only in the main window; the
# main window, the hardware dialog and the toolkit's file dialogs (the save
# dialog for a take and the folder chooser, whatever size GTK kept for
# them) open wholly on the screen; the save dialog opens in the folder of
# the take saved last, one typed as a full path too.
# Usage: desktop_test.sh FIXTURE_PROGRAM
#   (under xvfb-run and dbus-run-session)
set -euo pipefail
fixture=$1
work=$(mktemp -d)
trap 'kill "${app:-0}" 2> /dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/audio" "$work/takes"
: > "$work/audio/voice.wav"
export PELTAN_FIXTURE_DIR=$work PELTAN_FIXTURE_DEVICE=JACK
# The desktop settings are a file of the test's own, never the machine's.
# GTK keeps the file dialogs' size and place there: here a size kept from a
# screen far larger than any the test runs on, which must not carry the
# dialogs off this one.
export GSETTINGS_BACKEND=keyfile XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings"
cat > "$XDG_CONFIG_HOME/glib-2.0/settings/keyfile" << 'KEPT'
[org/gtk/settings/file-chooser]
window-size=(4000, 3000)
KEPT
shots=${PELTAN_SCREENS:-$work}
mkdir -p "$shots"

fail() {
    fail_showing "$*" "calls so far" "$work/calls.log" "the program's output" "$work/app.log" \
        "the windows" <(windows | grep -F '("peltan_ui_fixture"')
}
source "$(dirname "$0")/../XSessionSteps.sh"
screen=$(xwininfo -root | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
scale=${GDK_DPI_SCALE:-1}
case=${screen}_font_$scale
logged() { grep -qF "$1" "$work/calls.log"; }
wait_logged() { wait_for "logged $(printf %q "$1")" "the call \"$1\" in the log"; }
running() { kill -0 "$app" || fail "the program ended on $1"; }
# Waits for the window titled $1 to be drawn, keeps its picture as $2 and
# checks that it lies wholly on the screen.
dialog_on_screen() {
    wait_window "$1"
    wait_for "on_screen $(shown_window "$1")" "the window \"$1\" wholly on the $screen screen"
    wait_drawn "$1" "$shots/$2_$case.png"
}
# Plays the selected effect with direct recording, saving the take under the
# name $1 typed into the save dialog.
record_take() {
    click_control "ペルタン" "push button" "演奏する"
    dialog_on_screen "録音ファイルの保存" save_dialog
    press "録音ファイルの保存" ctrl+a
    xdotool type --delay 20 "$1"
    wait_control_named "録音ファイルの保存" text "$1"
    wait_popup_gone "the name's completion"
    xdotool key Return
    wait_logged start
    press "演奏画面" Escape
    wait_logged DestroyEngine
}

"$fixture" > "$work/app.log" 2>&1 &
app=$!
dialog_on_screen "ペルタン" main_dialog

# The settings menu, opened with F10 and with the mouse: Esc closes it alone.
press "ペルタン" F10
wait_popup "the settings menu (F10)"
xdotool key Escape
wait_popup_gone "the settings menu (F10)"
running "Esc in the menu opened with F10"
click_control "ペルタン" menu "設定"
wait_popup "the settings menu (mouse)"
xdotool key Escape
wait_popup_gone "the settings menu (mouse)"
running "Esc in the menu opened with the mouse"

# The effect list's drop-down: Esc closes it, Enter chooses in it; the
# keyboard stays on the list.
click_control "ペルタン" "combo box"
wait_popup "the effect list"
xdotool key Escape
wait_popup_gone "the effect list"
running "Esc in the effect list"
click_control "ペルタン" "combo box"
wait_popup "the effect list"
xdotool key Down Return
wait_control_named "ペルタン" "combo box" "ボコーダ"
wait_popup_gone "the effect list"
running "Enter in the effect list"

# The tempo field's pop-up (the third effect takes a tempo): Esc closes it
# alone.
click_control "ペルタン" "combo box"
wait_popup "the effect list"
xdotool key Down Return
wait_control_named "ペルタン" "combo box" "voc/リズミカルなディレイ（８ビート系１）"
wait_popup_gone "the effect list"
# shellcheck disable=SC2046
xdotool mousemove $(control_at "ペルタン" text) click 3
wait_popup "the tempo field's pop-up"
xdotool key Escape
wait_popup_gone "the tempo field's pop-up"
running "Esc in the tempo field's pop-up"

# Enter in the menu, opened with the keyboard on the tempo field (where
# Enter in the main window ends the program), chooses the item: the
# hardware dialog.
menu_item 1
dialog_on_screen "オーディオハードウェアの設定" hardware_dialog
running "Enter in the menu"
# In the dialog's device list Esc and Enter close the list alone (the
# program answering for the dialog's controls shows that it is still open).
for key in Escape Return; do
    click_control "オーディオハードウェアの設定" "combo box"
    wait_popup "the device list"
    xdotool key "$key"
    wait_popup_gone "the device list"
    [ -n "$(control_at "オーディオハードウェアの設定" "combo box")" ] \
        || fail "the hardware dialog closed on $key in its device list"
done
click_control "オーディオハードウェアの設定" "push button" "キャンセル"
wait_window_gone "オーディオハードウェアの設定"

# The folder chooser, cancelled.
menu_item 2
dialog_on_screen "オーディオファイル格納フォルダ" folder_chooser
press "オーディオファイル格納フォルダ" Escape
wait_window_gone "オーディオファイル格納フォルダ"
running "Esc in the folder chooser"

# A take saved under a full path typed into the save dialog, then one under
# a bare name: it goes to the first one's folder.
click_control "ペルタン" "check box" "ファイルへのダイレクト録音"
record_take "$work/takes/first.wav"
logged " $work/takes/first.wav " || fail "the first take went elsewhere"
record_take "second.wav"
logged " $work/takes/second.wav " \
    || fail "the second take did not go to the first one's folder"

# Esc in the main window still ends the program.
press "ペルタン" Escape
wait_exit "$app"
no_gtk_complaints "$work/app.log"
echo "desktop test passed on $case"
