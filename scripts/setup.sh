#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and nothing
# else: the OpenMP runtime is GCC's libgomp, which comes with g++, as do
# the sanitizer runtimes and libquadmath (the sine test's reference); FFTW
# serves the tests only. libjpeg draws the effect pictures at build time
# (and the tests decode them); libsndfile is the tests' own WAV reader and
# writer, independent of the host's, and so is sox, which also writes the
# WAV fixtures of the host's tests. clang and its libFuzzer runtime build
# the WAV reader's fuzz target. The windows need wxWidgets on GTK 3 and the
# IPA Japanese fonts; their tests need a bare X server (xvfb-run, xauth),
# xdotool, xwininfo and ImageMagick, and they find the controls through the
# accessibility bus (at-spi2-core, read with python3-pyatspi) of a session
# bus of their own (dbus). The dialogs ask GTK itself (libgtk-3-dev) for
# the size its controls need. jackd2 and libjack-jackd2-dev: the JACK
# driver and the dummy servers its tests start; libasound2-dev: the wave
# devices over ALSA. pipewire, wireplumber, pipewire-pulse, pipewire-alsa,
# pipewire-jack, pulseaudio-utils (pactl) and dbus-daemon
# (dbus-run-session): the tests labelled "pipewire" play through a private
# PipeWire session, a desktop's sound server, with its JACK library and its
# ALSA device. procps (pgrep): the scripts ask whether a sound server runs.
set -euo pipefail
packages=(cmake g++ make pkg-config libgtest-dev libbenchmark-dev libfftw3-dev libjpeg62-turbo-dev
  libsndfile1-dev sox clang libclang-rt-14-dev libwxgtk3.2-dev fonts-ipafont-gothic xvfb xauth
  xdotool x11-utils imagemagick jackd2 libjack-jackd2-dev libasound2-dev dbus at-spi2-core
  python3-pyatspi libgtk-3-dev pipewire wireplumber pipewire-pulse pipewire-alsa pipewire-jack
  pulseaudio-utils dbus-daemon procps)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
