#!/usr/bin/env bash
# Runs a command inside a private, headless PipeWire session, the desktop
# sound server of Debian 12: a D-Bus session bus of its own, its own
# runtime, state and configuration folders, PipeWire with WirePlumber and
# its PulseAudio server, and a null sink as the default device:
#
#   pipewire_session.sh COMMAND [ARGUMENTS...]
#
# The command runs under pw-jack, so that JACK clients reach PipeWire
# through its JACK library, and ALSA's "default" is PipeWire's device. It
# finds the sink's name (for its monitor) in DORVE_PIPEWIRE_SINK and the
# name of the sink's first JACK port in DORVE_PIPEWIRE_JACK_PORT.
#
# Exit status: the command's; 77 (skipped, for ctest) with the reason on
# standard error when the session cannot start on this machine.
set -u

skip() {
  echo "pipewire_session: skipped, the PipeWire session cannot start here: $*" >&2
  exit 77
}

if [ "${DORVE_PIPEWIRE_BUS:-}" != 1 ]; then
  for tool in dbus-run-session pipewire wireplumber pipewire-pulse pactl pw-jack pw-record \
    pw-metadata; do
    command -v "$tool" > /dev/null || skip "$tool is not installed (scripts/setup.sh installs it)"
  done
  DORVE_PIPEWIRE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi

runtime=$(mktemp -d "${TMPDIR:-/tmp}/dorve-pipewire.XXXXXX") || skip "no temporary folder"
chmod 700 "$runtime"
# Nothing of the user's own session, if one runs, is seen or changed.
export XDG_RUNTIME_DIR=$runtime XDG_STATE_HOME=$runtime/state XDG_CONFIG_HOME=$runtime/config
unset PIPEWIRE_REMOTE PULSE_SERVER JACK_DEFAULT_SERVER PIPEWIRE_LATENCY
sink=peltan_test
pids=()
cleanup() {
  if [ ${#pids[@]} -gt 0 ]; then
    kill "${pids[@]}" 2> /dev/null
    wait "${pids[@]}" 2> /dev/null
  fi
  rm -rf "$runtime"
}
trap cleanup EXIT

# Waits up to 20 s for a command to succeed.
await() {
  for _ in $(seq 200); do
    "$@" > /dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

logs() {
  tail -n 5 "$runtime"/*.log 2> /dev/null | sed 's/^/  /' >&2
}

pipewire > "$runtime/pipewire.log" 2>&1 &
pids+=($!)
await test -S "$runtime/pipewire-0" || { logs; skip "pipewire did not open its socket"; }
wireplumber > "$runtime/wireplumber.log" 2>&1 &
pids+=($!)
pipewire-pulse > "$runtime/pipewire-pulse.log" 2>&1 &
pids+=($!)
await pactl info || { logs; skip "pipewire-pulse does not answer"; }
# PipeWire's real-time module gives its data thread real-time scheduling
# where the machine grants it, so that other work does not make it drop
# cycles.
ps -L -o cls= -p "${pids[0]}" | grep -qE 'FF|RR' \
  || echo "pipewire_session: the machine grants no real-time scheduling: PipeWire runs" \
    "without it, and other work may make it drop cycles" >&2
pactl load-module module-null-sink sink_name=$sink sink_properties=device.description=PeltanTest \
  > /dev/null || { logs; skip "no null sink"; }
pactl set-default-sink $sink
port=PeltanTest:playback_FL
has_port() { pw-jack jack_lsp 2> /dev/null | grep -qx "$port"; }
await has_port || { logs; skip "the sink's JACK port $port does not appear"; }

export DORVE_PIPEWIRE_SINK=$sink DORVE_PIPEWIRE_JACK_PORT=$port
pw-jack "$@"
