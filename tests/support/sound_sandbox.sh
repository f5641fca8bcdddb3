#!/usr/bin/env bash
# Runs a test command apart from the machine's own sound servers:
#
#   sound_sandbox.sh COMMAND [ARGUMENTS...]
#
# The command runs in a mount namespace of its own, on a private, empty
# /dev/shm, where JACK keeps its machine-wide registry of servers and each
# server's sockets and shared memory, with a private runtime folder in it
# (XDG_RUNTIME_DIR, where PipeWire and PulseAudio keep their sockets) and
# its temporary folder (TMPDIR): in memory, the files the real-time tests
# record as they play never wait for a disk busy with other work. The
# servers it starts are seen by it alone and vanish with it, even when
# killed; a performer's server, under any name and from any program, is
# neither reached nor disturbed, and its registry stays as it was.
#
# A command that ran Google Test cases and skipped some (GTEST_SKIP, with
# the reason in its output) while none failed ends with 77, so that ctest
# lists it as skipped instead of passed.
#
# Exit status: the command's; 77 (skipped, for ctest) with the reason on
# standard error when the namespace cannot be made here.
set -u

skip() {
  echo "sound_sandbox: skipped, $*" >&2
  exit 77
}

if [ "${DORVE_SOUND_SANDBOX:-}" != inside ]; then
  command -v unshare > /dev/null || skip "unshare (util-linux) is not installed"
  # As root the namespace is made directly; otherwise in a user namespace
  # of our own, where the kernel and its settings allow one.
  for made_by in "unshare --mount --propagation private" \
    "unshare --user --map-root-user --mount --propagation private"; do
    if $made_by true 2> /dev/null; then
      DORVE_SOUND_SANDBOX=inside exec $made_by bash "$0" "$@"
    fi
  done
  skip "no mount namespace of its own can be made here (it takes root, or user namespaces)"
fi

mount -t tmpfs -o mode=1777 dorve-sound /dev/shm \
  || skip "no private /dev/shm can be mounted in the namespace"
runtime=/dev/shm/runtime
mkdir -m 700 "$runtime"
mkdir -m 1777 /dev/shm/tmp
export XDG_RUNTIME_DIR=$runtime TMPDIR=/dev/shm/tmp
# Nothing names a server outside, and no client starts one of its own.
unset PIPEWIRE_REMOTE PIPEWIRE_RUNTIME_DIR PULSE_SERVER JACK_PROMISCUOUS_SERVER DORVE_SOUND_SANDBOX
export JACK_NO_START_SERVER=1

log=$runtime/output.log
"$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
if [ "$status" = 0 ] && grep -q '^\[  SKIPPED \]' "$log"; then
  echo "sound_sandbox: cases were skipped (listed above): the test is reported as skipped" >&2
  exit 77
fi
exit "$status"
