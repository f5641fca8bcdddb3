#pragma once
// The ALSA devices of the wave-device tests, from a configuration written
// into a fresh folder and handed to ALSA (ALSA_CONFIG_PATH) before the
// program's first ALSA call:
//
//   dorve_null   discards what it plays, records silence, at once
//   dorve_clock  plays and records silence in real time
//   dorve_out    plays into the raw file OutputFile() (16-bit stereo), in
//                real time
//   dorve_in     records the raw file InputFile()
//   dorve_44k    accepts only 44100 Hz
//   dorve_mono   accepts only one channel
//   dorve_stall  never takes a sample out of its buffer
//   dorve_gone   fails every transfer after 0.1 s, as if unplugged
//   dorve_nolib  is listed, but its plug-in library is missing

#include <string>

namespace alsa_test {

void InstallDevices();
// Removes the configuration and the files.
void RemoveDevices();
std::string OutputFile();
std::string InputFile();

} // namespace alsa_test
