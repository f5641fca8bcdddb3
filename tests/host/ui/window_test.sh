#!/usr/bin/env bash
# Drives the program's windows like a person under a bare X server: the
# hardware dialog at the first start, a refused tempo, a performance with the
# pointer on the picture's corners and centre, Esc, a settings dialog from
# the menu, and the exit. Checks the calls the windows made, the settings
# saved at exit and the pixels of the performance window.
# Usage: window_test.sh FIXTURE_PROGRAM  (run under xvfb-run, 1024x768x24)
# ImageMagick is called by its full path, past any other "convert" on PATH.
set -euo pipefail
fixture=$1
work=$(mktemp -d)
trap 'kill "${app:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/audio"
: > "$work/audio/voice.wav"
: > "$work/audio/Drums.WAV"
export PELTAN_FIXTURE_DIR=$work
shots=${PELTAN_SCREENS:-$work}
mkdir -p "$shots"

fail() {
    echo "FAILED: $*"
    echo "--- calls so far:"
    cat "$work/calls.log" 2>/dev/null || true
    echo "--- the program's output:"
    cat "$work/app.log" 2>/dev/null || true
    exit 1
}
source "$(dirname "$0")/../XSessionSteps.sh"
window_id() { windows | grep -F "\"$1\"" | head -1 | awk '{print $1}'; }
logged() { grep -qxF "$1" "$work/calls.log"; }
expect_pixel() {
    local got
    got=$(pixel "$1" "$2" "$3")
    [ "$got" = "$4" ] || fail "pixel ($2, $3) is $got, expected $4 ($5)"
}
press() { xdotool windowfocus --sync "$1"; xdotool key --clearmodifiers "$2"; }
# Clicks the point (x, y), in dialog units, of the dialog titled $1 whose
# template is $2 x $3 dialog units (no window manager: no frame around it).
click_dlu() {
    local geometry
    geometry=$(xwininfo -id "$(window_id "$1")")
    local left top width height
    left=$(awk '/Absolute upper-left X/ {print $4}' <<< "$geometry")
    top=$(awk '/Absolute upper-left Y/ {print $4}' <<< "$geometry")
    width=$(awk '/Width:/ {print $2}' <<< "$geometry")
    height=$(awk '/Height:/ {print $2}' <<< "$geometry")
    xdotool mousemove $((left + width * $4 / $2)) $((top + height * $5 / $3)) click 1
}

"$fixture" > "$work/app.log" 2>&1 &
app=$!

# First start: no device is set, so the hardware dialog opens; OK keeps the
# first driver with its first ports.
wait_for '[ -n "$(window_id "オーディオハードウェアの設定")" ]'
sleep 0.5
import -window root "$shots/hardware_dialog.png"
click_dlu "オーディオハードウェアの設定" 240 147 151 131
wait_for '[ -n "$(window_id "ペルタン")" ]'
main=$(window_id "ペルタン")
sleep 0.5
import -window root "$shots/main_dialog.png"

# The third effect uses the tempo and takes a file as source 1: scrolling
# over the effect list picks it.
xdotool windowfocus --sync "$main"
xdotool mousemove 350 58 click 5 click 5
sleep 0.3
import -window root "$shots/main_dialog_tempo_effect.png"

# Tempo "300.1": the run stops with message 2204 before anything is done.
xdotool mousemove 120 320 click --repeat 3 1
xdotool type --delay 50 "300.1"
xdotool mousemove 290 420 click 1
wait_for '[ -n "$(window_id "PELTAN")" ]'
sleep 0.3
import -window root "$shots/tempo_message.png"
xdotool windowfocus --sync "$(window_id "PELTAN")"
xdotool key Return
wait_for '[ -z "$(window_id "PELTAN")" ]'
[ ! -e "$work/calls.log" ] || ! logged "LoadEngine" || fail "a refused tempo loaded the engine"

# A playable tempo and a performance: the picture (640 x 480) is centred on
# the 1024 x 768 screen at (192, 144)-(832, 624).
xdotool mousemove 120 320 click --repeat 3 1
xdotool type --delay 50 "120"
xdotool mousemove 290 420 click 1
wait_for 'logged start'
sleep 0.5
import -window root "$shots/performance_window.png"
perf="$shots/performance_window.png"
expect_pixel "$perf" 192 144 "255,0,0" "picture's top-left pixel"
expect_pixel "$perf" 831 623 "255,0,0" "picture's bottom-right pixel"
expect_pixel "$perf" 193 145 "0,0,200" "inside the picture"
expect_pixel "$perf" 191 144 "0,0,0" "left of the picture"
expect_pixel "$perf" 832 623 "0,0,0" "right of the picture"
expect_pixel "$perf" 192 624 "0,0,0" "below the picture"
# The legend's box sits over the picture's top left, 10 pixels in, framed in
# its colour; the black margin around the picture stays bare.
expect_pixel "$perf" 222 154 "255,225,155" "legend frame's top edge"
expect_pixel "$perf" 222 153 "0,0,200" "the picture above the legend frame"
expect_pixel "$perf" 30 10 "0,0,0" "the margin where the screen's corner would put it"
for p in "192 144" "832 624" "512 384" "191 300"; do
    xdotool mousemove $p
    sleep 0.2
done
xdotool click 1 click 3
wait_for 'logged "up 1"'
xdotool key Escape
wait_for 'logged DestroyEngine'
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
wait_for '[ -n "$(window_id "ペルタン")" ]'
main=$(window_id "ペルタン")
xdotool windowfocus --sync "$main"
xdotool key F10 Down Down Down Down Return
wait_for '[ -n "$(window_id "処理負荷の選択")" ]'
sleep 0.3
import -window root "$shots/processing_load_dialog.png"
click_dlu "処理負荷の選択" 134 113 39 59
click_dlu "処理負荷の選択" 134 113 47 99
wait_for '[ -z "$(window_id "処理負荷の選択")" ]'

# Direct recording: 32-bit floats; a buffer of 0 KB is refused with the range
# message and the dialog stays; 2048 is taken.
xdotool windowfocus --sync "$main"
xdotool key F10 Down Down Down Return
recording="ファイルへのダイレクト録音の設定"
wait_for '[ -n "$(window_id "$recording")" ]'
sleep 0.3
click_dlu "$recording" 174 128 37 44
click_dlu "$recording" 174 128 87 76
xdotool key ctrl+a
xdotool type --delay 50 "0"
click_dlu "$recording" 174 128 86 112
wait_for '[ -n "$(window_id "PELTAN")" ]'
sleep 0.3
import -window root "$shots/recording_range_message.png"
xdotool windowfocus --sync "$(window_id "PELTAN")"
xdotool key Return
wait_for '[ -z "$(window_id "PELTAN")" ]'
[ -n "$(window_id "$recording")" ] || fail "the recording dialog closed on a refused buffer size"
click_dlu "$recording" 174 128 87 76
xdotool key ctrl+a
xdotool type --delay 50 "2048"
click_dlu "$recording" 174 128 86 112
wait_for '[ -z "$(window_id "$recording")" ]'

# The performance screen at half the picture's size: a 320 x 240 window
# centred on the screen, over which the pointer maps; a letter key closes it
# at once, without the fade.
xdotool windowfocus --sync "$main"
xdotool key F10 Down Down Down Down Down Return
wait_for '[ -n "$(window_id "演奏画面の設定")" ]'
sleep 0.3
click_dlu "演奏画面の設定" 165 118 35 61
click_dlu "演奏画面の設定" 165 118 76 104
wait_for '[ -z "$(window_id "演奏画面の設定")" ]'
: > "$work/calls.log"
xdotool mousemove 290 420 click 1
wait_for 'logged start'
geometry=$(windows | grep -F '"演奏画面"' | head -1)
[[ "$geometry" == *" 320x240+352+264 "* ]] || fail "half-size window is: $geometry"
sleep 0.3
import -window root "$shots/performance_half_size.png"
xdotool mousemove 352 264
sleep 0.2
xdotool mousemove 671 503
sleep 0.2
xdotool mousemove 351 264
sleep 0.2
xdotool key a
wait_for 'logged DestroyEngine'
# The last pixel of the window is 319/320 and 239/240 of the picture.
logged "mouse 0 0" && logged "mouse 0.996875 0.995833" || fail "half-size pointer mapping"
[ "$(grep -c '^mouse' "$work/calls.log")" -eq 2 ] || fail "a pointer off the half-size picture was sent"
! logged "stop" || fail "a letter key faded the output out"
! logged "stopeffect" || fail "a letter key stopped the effect"

# Esc ends the program; the settings chosen are saved.
press "$main" Escape
wait_for '! kill -0 $app'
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
wait_for '[ -n "$(window_id "ペルタン")" ]'
[ -z "$(window_id "オーディオハードウェアの設定")" ] || fail "hardware dialog with a device set"
xdotool mousemove 290 420 click 1
wait_for 'logged start'
wait_for '[ -n "$(window_id "PELTAN")" ]'
[ -n "$(window_id "演奏画面")$(windows | grep -F '1024x768+0+0' | grep -F peltan)" ] \
    || fail "the performance window closed under the posted message"
sleep 0.3
import -window root "$shots/posted_message.png"
grep -qxF "PELTAN: 音声出力中にエラーが発生しました" "$work/app.log" || fail "message 1013 not shown"
xdotool windowfocus --sync "$(window_id "PELTAN")"
xdotool key Return
wait_for 'grep -qxF "PELTAN: $disk_full" "$work/app.log"'
wait_for '[ -n "$(window_id "PELTAN")" ]'
sleep 0.3
import -window root "$shots/posted_text.png"
xdotool windowfocus --sync "$(window_id "PELTAN")"
xdotool key Return
wait_for '[ -z "$(window_id "PELTAN")" ]'
xdotool mousemove 512 384
sleep 0.2
xdotool key Escape
wait_for 'logged DestroyEngine'
logged "stop" && logged "stopeffect" || fail "Esc after the posted message did not stop the run"
press "$(window_id "ペルタン")" Escape
wait_for '! kill -0 $app'
[ "$(grep -cxF "PELTAN: $disk_full" "$work/app.log")" -eq 1 ] || fail "the posted text was shown again"

# A first start whose hardware dialog cannot gather the devices' data:
# message 997, then the main window with the settings as they were.
PELTAN_FIXTURE_DRIVER_FAILS=1 "$fixture" >> "$work/app.log" 2>&1 &
app=$!
wait_for '[ -n "$(window_id "PELTAN")" ]'
[ -z "$(window_id "オーディオハードウェアの設定")" ] || fail "a failing hardware dialog was shown"
sleep 0.3
import -window root "$shots/hardware_failure_message.png"
xdotool windowfocus --sync "$(window_id "PELTAN")"
xdotool key Return
wait_for '[ -n "$(window_id "ペルタン")" ]'
press "$(window_id "ペルタン")" Escape
wait_for '! kill -0 $app'
grep -qxF "AudioDeviceName=" "$work/saved.txt" || fail "a failed hardware dialog changed the device"
echo "window test passed"
