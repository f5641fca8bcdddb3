#!/usr/bin/env bash
# The program PELTAN end to end, driven like a person under a bare X server
# with a JACK dummy server of its own, the real engine, plug-in and driver:
# the hardware dialog at the first start, the echo scratch over a WAV file
# with direct recording, the pointer held on the picture's corners and
# centre, a click, Esc. The recording is compared with the effect rendered
# as the render tool renders it for the same pointer path, and what the
# output ports played with the recording and its fade. Then the settings in the store, a restart that
# finds them, and the faults the performer is shown while the program stays
# usable: a tempo out of range, a source file gone, a picture gone, a server
# that is not there, and the server killed during a run. Every step waits
# for what it checks, each within a time limit.
#
# The server runs in real time where the machine grants it. A take whose
# capture the server dropped cycles from is judged by its recording alone
# and played again; when each of three takes saw drops, the rest of the
# test still runs and the test ends as skipped (77), with the counts.
# Usage: peltan_e2e_test.sh BIN_DIR
#   (under xvfb-run, 1024x768x24, and dbus-run-session)
# ImageMagick and Python are called by their full paths, past any others on
# PATH.
set -euo pipefail
bin=$1
work=$(mktemp -d)
server="peltan-e2e-$$"
cleanup() {
    for pid in "${app:-}" "${capture:-}" "${jack:-}"; do
        [ -n "$pid" ] && kill "$pid" 2> /dev/null || true
    done
    wait 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
shots=${PELTAN_SCREENS:-$work}
mkdir -p "$shots" "$work/audio" "$work/config/PELTAN"
export XDG_CONFIG_HOME=$work/config
export JACK_DEFAULT_SERVER=$server JACK_NO_START_SERVER=1
# No desktop settings service under the bare server.
export GSETTINGS_BACKEND=memory

fail() {
    echo "FAILED: $*"
    # The sound files and logs go beside the screenshots, when those are
    # kept, with the screen as the failure left it.
    import -window root "$shots/failure.png" 2> /dev/null || true
    [ "$shots" = "$work" ] || cp "$work"/*.wav "$work"/*.log "$shots/" 2> /dev/null || true
    echo "--- the program's output:"
    cat "$work/app.log" 2> /dev/null || true
    echo "--- the settings store:"
    cat "$work/config/PELTAN/settings.reg" 2> /dev/null || true
    exit 1
}
# A 2-core machine building in parallel is slow: steps wait up to 60 s.
wait_seconds=60
source "$(dirname "$0")/../XSessionSteps.sh"
# The shown window titled $1: the toolkit's hidden windows (its leader,
# the menus once closed) carry the program's name, which is also the
# message boxes' title.
window_id() { shown_window "$1"; }
# The performance window at the screen's size, which carries no title.
performing() { windows | grep -F '"演奏画面": ("PELTAN"' | grep -qF " 1024x768+0+0 "; }
saving() { windows | grep -qF '"録音ファイルの保存"'; }
stored() { grep -qxF "$1" "$work/config/PELTAN/settings.reg"; }
told() { grep -qF "PELTAN: $1" "$work/app.log"; }
start_server() {
    jackd -R -t 5000 -n "$server" -d dummy -r 48000 -p 1024 -C 2 -P 2 > "$work/jack.log" 2>&1 &
    jack=$!
    wait_for 'jack_lsp > /dev/null'
    ps -L -o cls= -p "$jack" | grep -qE 'FF|RR' \
        || echo "the machine grants no real-time scheduling: the server runs without it"
}
# The run's output ports are connected to the server's: it plays.
playing() { jack_lsp -c PELTAN:out_1 | grep -qF system:playback_1; }
start_app() {
    (cd "$work" && exec "$work/program/PELTAN" >> "$work/app.log" 2>&1) &
    app=$!
}
# Clicks a control of the main dialog ([--within GROUP] ROLE [NAME], as
# find_control.py takes them), with the keyboard on the dialog.
main_click() {
    local within=()
    if [ "$1" = --within ]; then
        within=(--within "$2")
        shift 2
    fi
    xdotool windowfocus --sync "$(window_id "ペルタン")"
    click_control "${within[@]}" "ペルタン" "$@"
}
# The pixels of the image $1, to compare pictures by.
pixels() { /usr/bin/convert "$1" rgb:- | md5sum; }
# Whether the screen shows the picture $1 still; if not, $1 becomes what it
# shows now.
screen_settled() {
    import -window root "$work/screen.png"
    [ "$(pixels "$1")" = "$(pixels "$work/screen.png")" ] && return 0
    mv "$work/screen.png" "$1"
    return 1
}
# Keeps the picture of the screen as $1 once a window just shown has been
# drawn: two pictures in a row alike.
settled_shot() {
    import -window root "$1"
    wait_for "screen_settled $(printf %q "$1")"
}
# Waits for a message box, keeps its picture as $1.png, checks the
# performer was told $2 (on standard error too) and answers it.
answer_message() {
    wait_for '[ -n "$(window_id "PELTAN")" ]'
    settled_shot "$shots/$1.png"
    told "$2" || fail "the message shown is not '$2'"
    # Its OK button spans the box's foot; a click needs no keyboard focus,
    # which a bare server hands out unreliably.
    local geometry left top width height
    geometry=$(xwininfo -id "$(window_id "PELTAN")")
    left=$(awk '/Absolute upper-left X/ {print $4}' <<< "$geometry")
    top=$(awk '/Absolute upper-left Y/ {print $4}' <<< "$geometry")
    width=$(awk '/Width:/ {print $2}' <<< "$geometry")
    height=$(awk '/Height:/ {print $2}' <<< "$geometry")
    xdotool mousemove $((left + width / 2)) $((top + height - 12)) click 1
    wait_for '[ -z "$(window_id "PELTAN")" ]'
}
# The same for a message of the main dialog, which is back after it.
dismiss_message() {
    answer_message "$@"
    wait_for '[ -n "$(window_id "ペルタン")" ]'
}
# The recorder finishes its file after the main dialog is back: it writes
# beside it and puts the file in its place once whole, its header counting
# every frame (two 32-bit floats) it holds.
recording_done() {
    local frames size
    frames=$(soxi -s "$1" 2> /dev/null) && size=$(stat -c %s "$1") || return 1
    [ "$frames" -gt 0 ] && [ $((size - 8 * frames)) -ge 0 ] && [ $((size - 8 * frames)) -le 100 ]
}
# The settings chosen in the dialogs, as the store keeps them.
check_store() {
    for line in '"AudioDeviceName"=sz:"JACK"' '"AudioBufferSize"=dword:00000400' \
        '"AudioOutName"=sz:"system:playback_1"' '"RecDataType"=dword:00000001' \
        "\"AudioFile_Path\"=sz:\"$work/audio\""; do
        stored "$line" || fail "the store lacks $line"
    done
}
# Item `n` of the effect list (the dialog's first drop-down list), counted
# from 0: the wheel over the list goes to its top, then down.
choose_effect() {
    xdotool windowfocus --sync "$(window_id "ペルタン")"
    wait_for '[ -n "$(control_at "ペルタン" "combo box")" ]'
    # shellcheck disable=SC2046
    xdotool mousemove $(control_at "ペルタン" "combo box")
    for _ in $(seq 20); do xdotool click 4; done
    for _ in $(seq "$1"); do xdotool click 5; done
}
play_button=("push button" "演奏する")
# The tempo field: selected whole, ready for the new text.
tempo_field() {
    main_click --within "BPMの指定" text
    xdotool key ctrl+a
}
# Holds the pointer on the picture's bottom-right corner, its top-left
# corner (where the effect starts) and its centre (the 640 x 480 picture is
# centred on the screen at (192, 144)), then clicks and holds it still.
hold_seconds=1.5
perform() {
    for p in "831 623" "192 144" "512 384"; do
        xdotool mousemove $p
        sleep "$hold_seconds"
    done
    xdotool click 1
    sleep 0.5
}
# Presses play and gives the save dialog the recording's path in $work (the
# dialog opens in the audio folder, whose file lists the recordings would
# otherwise join), with the pointer off the picture so that the run starts
# with no pointer position.
play_recording() {
    main_click "${play_button[@]}"
    wait_for saving
    wait_for '[ -n "$(control_at "録音ファイルの保存" text)" ]'
    xdotool type --delay 20 "$work/$1"
    xdotool mousemove --sync 0 0
    # The dialog has taken the name (and its completion has come and gone)
    # once it is drawn still.
    settled_shot "$work/save_dialog.png"
    xdotool key Return
}
# Records what the output ports play into $1 (jack_port_capture).
start_capture() {
    "$bin/jack_port_capture" "$work/$1" PELTAN:out_1 PELTAN:out_2 > "$work/capture.log" 2>&1 &
    capture=$!
    wait_for 'jack_lsp | grep -qxF capture:in_r'
}
# A take of the performance into $1.wav, its output ports captured into
# $1.capture.wav. The recording must be the effect as the render tool
# renders it with the same pointer path, and the output ports must have
# played it and then faded out. Returns 1, after checking the recording
# alone, when the capture differs and the server dropped cycles from it;
# `drops` holds their count.
render_check=("$bin/performance_check" --plugin "$work/program/EFFECT/VARNO1.so" --effect 8 --load 1
    --tempo 120 --source1 "$work/audio/tones.wav" --move 0.9984375,0.99791667 --move 0,0
    --move 0.5,0.5 --down 0 --up 0)
take() {
    start_capture "$1.capture.wav"
    play_recording "$1.wav"
    wait_for performing
    settled_shot "$shots/performance_window.png"
    # The picture fills (192, 144)-(831, 623) exactly, on black.
    for edge in "191 300 black" "192 300 picture" "831 300 picture" "832 300 black" \
        "500 143 black" "500 144 picture" "500 623 picture" "500 624 black"; do
        read -r x y expected <<< "$edge"
        got=$(pixel "$shots/performance_window.png" "$x" "$y")
        [ "$got" = "0,0,0" ] && shown=black || shown=picture
        [ "$shown" = "$expected" ] || fail "pixel ($x, $y) is $got, expected $expected"
    done
    # The legend (middle right, white) is framed over the picture, 10 pixels
    # in from its right edge, not on the margin 10 pixels in from the
    # screen's.
    for edge in "821 384 255,255,255" "1013 384 0,0,0"; do
        read -r x y expected <<< "$edge"
        got=$(pixel "$shots/performance_window.png" "$x" "$y")
        [ "$got" = "$expected" ] || fail "legend pixel ($x, $y) is $got, expected $expected"
    done
    perform
    xdotool key Escape
    wait_for '! performing && [ -n "$(window_id "ペルタン")" ]'
    wait_for "recording_done $(printf %q "$work/$1.wav")"
    kill "$capture"
    wait "$capture" || fail "the output ports' capture failed: $(cat "$work/capture.log")"
    capture=
    drops=$(sed -n 's/^dropped cycles: //p' "$work/capture.log")
    "${render_check[@]}" --recording "$work/$1.wav" --capture "$work/$1.capture.wav" && return 0
    [ "$drops" -gt 0 ] || fail "the performance does not sound as it must"
    echo "take $1: the server dropped $drops cycle(s) from the capture"
    "${render_check[@]}" --recording "$work/$1.wav" || fail "the recording is not the rendering"
    return 1
}

# The program with its engine, plug-in and pictures, copied so that the
# picture this test takes away is taken from no other test. Its machine
# scope names the JACK driver where the build put it.
mkdir -p "$work/program"
cp -r "$bin/PELTAN" "$bin/DORVE.so" "$bin/machine.reg" "$bin/EFFECT" "$work/program/"

# A mono source of two tones, and a store that only names its folder.
sox -n -r 48000 -b 16 -c 1 "$work/audio/tones.wav" synth 4 sine 220 sine 1250 remix 1,2 gain -3
printf '[Software\\Ostralware2007\\DORVE\\AppInfo]\n"AudioFile_Path"=sz:"%s"\n' "$work/audio" \
    > "$work/config/PELTAN/settings.reg"
start_server

# First start: the hardware dialog offers the JACK driver first; OK keeps
# it with its first ports and its buffer size.
start_app
wait_for '[ -n "$(window_id "オーディオハードウェアの設定")" ]'
settled_shot "$shots/hardware_dialog.png"
click_control "オーディオハードウェアの設定" "push button" OK
wait_for '[ -n "$(window_id "ペルタン")" ]'

# The rhythmic delay (item 18 of the list) uses the tempo: "300.1" is
# refused before anything starts.
choose_effect 17
tempo_field
xdotool type --delay 20 "300.1"
main_click "${play_button[@]}"
dismiss_message tempo_message "BPMの範囲は30～300です"
[ ! -e "$work/run1.wav" ] || fail "a refused tempo started a run"
tempo_field
xdotool type --delay 20 "120"

# Recordings in 32-bit floats, as the engine gives them.
xdotool windowfocus --sync "$(window_id "ペルタン")"
xdotool key F10 Down Down Down Return
recording="ファイルへのダイレクト録音の設定"
wait_for '[ -n "$(window_id "$recording")" ]'
click_control "$recording" "radio button" "32ビット浮動少数点値"
click_control "$recording" "push button" OK
wait_for '[ -z "$(window_id "$recording")" ]'

# The echo scratch (item 9), source 1 from the file, recording on.
choose_effect 8
main_click --within "オーディオソース1" "radio button" "ファイルから"
main_click "check box" "ファイルへのダイレクト録音"
settled_shot "$shots/main_dialog.png"

# The performance, taken again while the server drops cycles from its
# capture.
skipped=
counts=
for run in run1 run2 run3; do
    take "$run" && break
    counts="$counts${counts:+, }$drops"
    [ "$run" != run3 ] || skipped="the server dropped cycles in each of three takes ($counts)"
done

# Esc on the main dialog ends the program and stores the settings.
xdotool windowfocus --sync "$(window_id "ペルタン")"
xdotool key Escape
wait_for '! kill -0 $app'
app=
check_store

# A restart finds the device: no hardware dialog.
start_app
wait_for '[ -n "$(window_id "ペルタン")" ]'
wait_for '[ -n "$(control_at "ペルタン" "${play_button[@]}")" ]'
[ -z "$(window_id "オーディオハードウェアの設定")" ] || fail "hardware dialog with a device stored"
# The dialogs show what the store holds: OK on each keeps it (checked at
# the end).
xdotool windowfocus --sync "$(window_id "ペルタン")"
xdotool key F10 Down Down Down Return
wait_for '[ -n "$(window_id "$recording")" ]'
settled_shot "$shots/recording_dialog_after_restart.png"
click_control "$recording" "push button" OK
wait_for '[ -z "$(window_id "$recording")" ]'
xdotool windowfocus --sync "$(window_id "ペルタン")"
xdotool key F10 Down Return
wait_for '[ -n "$(window_id "オーディオハードウェアの設定")" ]'
settled_shot "$shots/hardware_dialog_after_restart.png"
click_control "オーディオハードウェアの設定" "push button" OK
wait_for '[ -z "$(window_id "オーディオハードウェアの設定")" ]'
choose_effect 8
main_click --within "オーディオソース1" "radio button" "ファイルから"

# The source file gone since the list was filled.
mv "$work/audio/tones.wav" "$work/tones.wav"
main_click "${play_button[@]}"
dismiss_message missing_source_message "$work/audio/tones.wav: No such file or directory"
mv "$work/tones.wav" "$work/audio/tones.wav"

# The effect's picture gone: message 1000, and the run ends before it plays.
mv "$work/program/EFFECT/YAMABIKO.JPEG" "$work/YAMABIKO.JPEG"
main_click "${play_button[@]}"
dismiss_message missing_picture_message "画像ファイルが読み込めませんでした"
! performing || fail "a run without its picture went on"
mv "$work/YAMABIKO.JPEG" "$work/program/EFFECT/YAMABIKO.JPEG"

# The server killed during a run: the performer is told over the
# performance window, and Esc still ends the run.
main_click "${play_button[@]}"
wait_for performing
wait_for playing
kill -9 "$jack"
wait "$jack" 2> /dev/null || true
jack=
answer_message server_killed_message "音声出力中にエラーが発生しました"
xdotool mousemove 512 384 key Escape
wait_for '! performing && [ -n "$(window_id "ペルタン")" ]'

# No server: the hardware dialog keeps the stored driver, marked, with its
# ports; the device refuses to open and the performer is told why; and the
# program stays usable: with the server back, the next run plays.
hardware="オーディオハードウェアの設定"
xdotool windowfocus --sync "$(window_id "ペルタン")"
xdotool key F10 Down Return
wait_for '[ -n "$(window_id "$hardware")" ]'
wait_for '[ -n "$(control_at "$hardware" "push button" OK)" ]'
sleep 0.5
import -window root "$shots/hardware_dialog_without_server.png"
shown=$(control_names "$hardware" "combo box" | tr '\n' '|')
[ "$shown" = "JACK（使用できません）|system:capture_1|system:capture_1|system:playback_1|" ] \
    || fail "the hardware dialog without a server shows: $shown"
click_control "$hardware" "push button" OK
wait_for '[ -z "$(window_id "$hardware")" ]'
main_click "${play_button[@]}"
dismiss_message device_refused_message "音声出力の準備に失敗しました（理由：JACKサーバが起動していません）"
start_server
main_click "${play_button[@]}"
wait_for performing
wait_for playing
xdotool mousemove 512 384 key Escape
wait_for '! performing && [ -n "$(window_id "ペルタン")" ]'
# However many runs the driver served, the JACK library's registry is mapped
# once: the runs leave no mapping behind.
registries=$(grep -c jack-shm-registry "/proc/$app/maps")
[ "$registries" = 1 ] || fail "the JACK registry is mapped $registries times"
xdotool windowfocus --sync "$(window_id "ペルタン")"
xdotool key Escape
wait_for '! kill -0 $app'
app=
check_store
no_gtk_complaints "$work/app.log"
if [ -n "$skipped" ]; then
    echo "SKIPPED: the performance's capture is not judged whole: $skipped"
    exit 77
fi
echo "PELTAN end-to-end test passed"
