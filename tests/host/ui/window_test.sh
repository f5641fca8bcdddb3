#!/usr/bin/env bash
# Drives the program's windows like a person under a bare X server: the
# hardware dialog at the first start, a refused tempo, a performance with the
# pointer on the picture's corners and centre, Esc, every settings dialog
# from the menu, the About box, and the exit; then the performance board on
# its own. Checks the calls the windows made, the settings saved at exit,
# the pixels of the performance window, and the layout of every dialog at
# the default font and at one half as large again (GDK_DPI_SCALE=1.5): each
# control as large as GTK needs it, none over another, each inside its
# group box, and no complaint of GTK's on standard error.
# Usage: window_test.sh FIXTURE_PROGRAM
#   (under xvfb-run, 1024x768x24, and dbus-run-session)
# ImageMagick and Python are called by their full paths, past any others on
# PATH.
set -euo pipefail
fixture=$1
work=$(mktemp -d)
trap 'kill "${app:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/audio"
: > "$work/audio/voice.wav"
: > "$work/audio/Drums.WAV"
export PELTAN_FIXTURE_DIR=$work
# No desktop settings service under the bare server.
export GSETTINGS_BACKEND=memory
shots=${PELTAN_SCREENS:-$work}
mkdir -p "$shots"

fail() {
    fail_showing "$*" "calls so far" "$work/calls.log" "the program's output" "$work/app.log"
}
source "$(dirname "$0")/../XSessionSteps.sh"
window_id() { shown_window "$1"; }
logged() { grep -qxF "$1" "$work/calls.log"; }
wait_logged() { wait_for "logged $(printf %q "$1")" "the call \"$1\" in the log"; }
# Answers the message box shown, once it is drawn, with Enter; keeps its
# picture as $1.png.
answer_message() {
    local box
    wait_drawn --screen "PELTAN" "$shots/$1.png"
    box=$(window_id "PELTAN")
    xdotool windowfocus --sync "$box"
    xdotool key --clearmodifiers Return
    wait_for "! viewable $box" "the message box closing"
}
# Types $3 into the text field of window $1 found with the options $2, and
# waits for the field to hold it.
type_into() {
    # shellcheck disable=SC2086
    click_control $2 "$1" text
    xdotool windowfocus --sync "$(window_id "$1")"
    xdotool key ctrl+a
    xdotool type --delay 50 "$3"
    # shellcheck disable=SC2086
    wait_control_named $2 "$1" text "$3"
}
# Keeps the picture of the window titled $1 alone, once drawn, as $2.png.
shoot() { wait_drawn "$1" "$shots/$2.png"; }
check_layout() {
    /usr/bin/python3 "$(dirname "$0")/check_layout.py" "$1" || fail "dialog layout (above)"
}

"$fixture" > "$work/app.log" 2>&1 &
app=$!

# First start: no device is set, so the hardware dialog opens; OK keeps the
# first driver with its first ports.
shoot "オーディオハードウェアの設定" hardware_dialog
click_control "オーディオハードウェアの設定" "push button" OK
shoot "ペルタン" main_dialog
main=$(window_id "ペルタン")
# The program's icon, in the sizes a window manager picks from.
icons=$(xprop -id "$main" _NET_WM_ICON)
for size in 16 32 48; do
    grep -qF "Icon ($size x $size)" <<< "$icons" || fail "no $size-pixel icon: $icons"
done

# The third effect uses the tempo and takes a file as source 1: scrolling
# over the effect list picks it.
xdotool windowfocus --sync "$main"
# shellcheck disable=SC2046
xdotool mousemove $(control_at "ペルタン" "combo box") click 5 click 5
wait_control_named "ペルタン" "combo box" "voc/リズミカルなディレイ（８ビート系１）"
wait_drawn --screen "ペルタン" "$shots/main_dialog_tempo_effect.png"

# Tempo "300.1": the run stops with message 2204 before anything is done.
type_into "ペルタン" "--within BPMの指定" "300.1"
click_control "ペルタン" "push button" "演奏する"
answer_message tempo_message
[ ! -e "$work/calls.log" ] || ! logged "LoadEngine" || fail "a refused tempo loaded the engine"

# A playable tempo and a performance: the picture (640 x 480) is centred on
# the 1024 x 768 screen at (192, 144)-(832, 624).
type_into "ペルタン" "--within BPMの指定" "120"
click_control "ペルタン" "push button" "演奏する"
wait_logged start
# The picture's corners, black beside and below them; the legend's box over
# the picture's top left, 10 pixels in, framed in its colour (the picture
# above the frame); the black margin around the picture stays bare where
# the screen's corner would put the legend.
wait_pixels "$shots/performance_window.png" "the performance window's picture and legend" << 'PIXELS'
192 144 255,0,0
831 623 255,0,0
193 145 0,0,200
191 144 0,0,0
832 623 0,0,0
192 624 0,0,0
222 154 255,225,155
222 153 0,0,200
30 10 0,0,0
PIXELS
# The full-screen window carries its title for the desktop's window list.
[ "$(window_geometry "$(window_id "演奏画面")")" = "1024x768+0+0" ] \
    || fail "no full-screen window titled 演奏画面"
# The pointer on the picture's corners and centre, then off it: the moves
# off the picture are never sent, which the buttons pressed after them show.
for move in "192 144 mouse 0 0" "832 624 mouse 1 1" "512 384 mouse 0.5 0.5"; do
    read -r x y call <<< "$move"
    xdotool mousemove "$x" "$y"
    wait_logged "$call"
done
xdotool mousemove 191 300 click 1 click 3
wait_logged "up 1"
xdotool key Escape
wait_logged DestroyEngine
for line in "LoadEngine" "LoadWaveSource 1 $work/audio/Drums.WAV mono" \
    "PrepareEffect 2 tempo 120.0 load 1" "CreateOutput driver" \
    "OpenOutput 256 [JACK] [] [system:capture_1] [system:playback_1]" \
    "mouse 0 0" "mouse 1 1" "mouse 0.5 0.5" "down 0" "up 0" "down 1" "up 1" \
    "stop" "stopeffect"; do
    logged "$line" || fail "the performance did not log '$line'"
done
[ "$(grep -c '^mouse' "$work/calls.log")" -eq 3 ] || fail "a pointer off the picture was sent"
expected_order="start stop stopeffect DeleteOutput DeleteRecorder FreeSources DestroyEngine"
order=$(grep -xE 'start|stop|stopeffect|DeleteOutput|DeleteRecorder|FreeSources|DestroyEngine' \
    "$work/calls.log" | tr '\n' ' ')
[ "$order" = "$expected_order " ] || fail "clean-up order was: $order"

# The processing-load dialog from the menu: "重い", then OK.
menu_item 4
shoot "処理負荷の選択" processing_load_dialog
click_control "処理負荷の選択" "radio button" "重い"
click_control "処理負荷の選択" "push button" OK
wait_window_gone "処理負荷の選択"

# Direct recording: 32-bit floats; a buffer of 0 KB is refused with the range
# message and the dialog stays; 2048 is taken.
menu_item 3
recording="ファイルへのダイレクト録音の設定"
shoot "$recording" recording_dialog
click_control "$recording" "radio button" "32ビット浮動少数点値"
type_into "$recording" "" "0"
click_control "$recording" "push button" OK
answer_message recording_range_message
[ -n "$(window_id "$recording")" ] || fail "the recording dialog closed on a refused buffer size"
type_into "$recording" "" "2048"
click_control "$recording" "push button" OK
wait_window_gone "$recording"

# The About box from the menu's last item: the program's icon beside its
# version.
menu_item 6
shoot "ペルタンのﾊﾞｰｼﾞｮﾝ情報" about_dialog
click_control "ペルタンのﾊﾞｰｼﾞｮﾝ情報" "push button" OK
wait_window_gone "ペルタンのﾊﾞｰｼﾞｮﾝ情報"

# The performance screen at half the picture's size: a 320 x 240 window
# centred on the screen, over which the pointer maps; a letter key closes it
# at once, without the fade.
menu_item 5
shoot "演奏画面の設定" performance_screen_dialog
click_control "演奏画面の設定" "radio button" "ハーフサイズ"
click_control "演奏画面の設定" "push button" OK
wait_window_gone "演奏画面の設定"
: > "$work/calls.log"
click_control "ペルタン" "push button" "演奏する"
wait_logged start
wait_window "演奏画面"
geometry=$(window_geometry "$(window_id "演奏画面")")
[ "$geometry" = "320x240+352+264" ] || fail "half-size window is: $geometry"
wait_drawn --screen "演奏画面" "$shots/performance_half_size.png"
xdotool mousemove 352 264
wait_logged "mouse 0 0"
xdotool mousemove 671 503
wait_logged "mouse 0.996875 0.995833"
# Off the picture, then a key: the key closes the window after the move.
xdotool mousemove 351 264 key a
wait_logged DestroyEngine
# The last pixel of the window is 319/320 and 239/240 of the picture.
[ "$(grep -c '^mouse' "$work/calls.log")" -eq 2 ] || fail "a pointer off the half-size picture was sent"
! logged "stop" || fail "a letter key faded the output out"
! logged "stopeffect" || fail "a letter key stopped the effect"

# Esc ends the program; the settings chosen are saved.
press "ペルタン" Escape
wait_exit "$app"
grep -qxF "AudioDeviceName=JACK" "$work/saved.txt" || fail "device not saved"
grep -qxF "AudioIn1Name=system:capture_1" "$work/saved.txt" || fail "input 1 not saved"
grep -qxF "AudioOutName=system:playback_1" "$work/saved.txt" || fail "output not saved"
grep -qxF "AudioBufferSize=256" "$work/saved.txt" || fail "driver's buffer size not saved"
grep -qxF "ProcessingLoad=2" "$work/saved.txt" || fail "load not saved"
grep -qxF "RecDataType=1" "$work/saved.txt" || fail "recording format not saved"
grep -qxF "RecBufferSize=2048" "$work/saved.txt" || fail "recording buffer not saved"
grep -qxF "EnsouWinSize=2" "$work/saved.txt" || fail "performance-screen size not saved"
logged "UnloadEffects" || fail "plug-ins not unloaded at exit"
# A second start with a device set: no hardware dialog. What other threads
# post while the performance runs is shown over the performance window,
# which stays usable (Esc still fades the output out and stops the effect):
# the device thread's message (its server went away), then the text of the
# recorder's writer (the disk is full), each once.
: > "$work/calls.log"
disk_full="$work/take.wav: No space left on device"
PELTAN_FIXTURE_DEVICE=JACK PELTAN_FIXTURE_POST=1013 PELTAN_FIXTURE_POST_TEXT="$disk_full" \
    "$fixture" >> "$work/app.log" 2>&1 &
app=$!
wait_window "ペルタン"
[ -z "$(window_id "オーディオハードウェアの設定")" ] || fail "hardware dialog with a device set"
click_control "ペルタン" "push button" "演奏する"
wait_logged start
wait_for 'grep -qxF "PELTAN: 音声出力中にエラーが発生しました" "$work/app.log"' "message 1013"
answer_message posted_message
wait_for 'grep -qxF "PELTAN: $disk_full" "$work/app.log"' "the writer's text"
answer_message posted_text
[ -n "$(window_id "演奏画面")" ] || fail "the performance window closed under the posted messages"
press "演奏画面" Escape
wait_logged DestroyEngine
logged "stop" && logged "stopeffect" || fail "Esc after the posted message did not stop the run"
press "ペルタン" Escape
wait_exit "$app"
[ "$(grep -cxF "PELTAN: $disk_full" "$work/app.log")" -eq 1 ] || fail "the posted text was shown again"

# A first start whose hardware dialog cannot gather the devices' data:
# message 997, then the main window with the settings as they were.
PELTAN_FIXTURE_DRIVER_FAILS=1 "$fixture" >> "$work/app.log" 2>&1 &
app=$!
answer_message hardware_failure_message
grep -qxF "PELTAN: オーディオデバイスの情報取得に失敗しました" "$work/app.log" || fail "message 997 not shown"
[ -z "$(window_id "オーディオハードウェアの設定")" ] || fail "a failing hardware dialog was shown"
press "ペルタン" Escape
wait_exit "$app"
grep -qxF "AudioDeviceName=" "$work/saved.txt" || fail "a failed hardware dialog changed the device"
check_layout "$work/layout.txt"
no_gtk_complaints "$work/app.log"

# The performance board, shown on its own (the program makes it and never
# shows it): a rectangle kept off the screen is brought onto it at its own
# size, the output starts at once, the pointer maps over the whole client
# area, Esc stops the output and the effect, and the board keeps the
# rectangle it closed at.
: > "$work/calls.log"
# The board comes up under the pointer: its entering is no move over it.
xdotool mousemove 800 600
PELTAN_FIXTURE_BOARD=5000,5000,5320,5240 "$fixture" >> "$work/app.log" 2>&1 &
app=$!
wait_logged start
wait_window "演奏盤"
board=$(window_geometry "$(window_id "演奏盤")")
[ "$board" = "320x240+704+528" ] || fail "the board is: $board"
wait_drawn --screen "演奏盤" "$shots/performance_board.png"
# The pointer, where the board comes up, rests on its centre.
xdotool mousemove 864 648
wait_logged "mouse 0.5 0.5"
xdotool click 1
wait_logged "up 0"
press "演奏盤" Escape
wait_exit "$app"
logged "stop" && logged "stopeffect" || fail "Esc on the board did not stop the output and the effect"
[ "$(cat "$work/board.txt")" = "0 704 528 1024 768" ] || fail "board kept $(cat "$work/board.txt")"

# Every dialog at a font half as large again.
large=$work/large
mkdir -p "$large/audio"
cp "$work"/audio/* "$large/audio/"
export PELTAN_FIXTURE_DIR=$large
GDK_DPI_SCALE=1.5 "$fixture" > "$large/app.log" 2>&1 &
app=$!
shoot "オーディオハードウェアの設定" hardware_dialog_large
click_control "オーディオハードウェアの設定" "push button" OK
shoot "ペルタン" main_dialog_large
for dialog in "3 ファイルへのダイレクト録音の設定 recording_dialog_large ｷｬﾝｾﾙ" \
    "4 処理負荷の選択 processing_load_dialog_large キャンセル" \
    "5 演奏画面の設定 performance_screen_dialog_large キャンセル" \
    "6 ペルタンのﾊﾞｰｼﾞｮﾝ情報 about_dialog_large OK"; do
    read -r item title shot button <<< "$dialog"
    menu_item "$item"
    shoot "$title" "$shot"
    click_control "$title" "push button" "$button"
    wait_window_gone "$title"
done
press "ペルタン" Escape
wait_exit "$app"
check_layout "$large/layout.txt"
no_gtk_complaints "$large/app.log"
echo "window test passed"
