#pragma once
// A sound file as the play run hands it to the plug-in: planar float
// samples normalised to a peak of 1.0, at the file's own sampling rate.

#include <memory>

struct WaveSource {
    std::unique_ptr<float[]> samples; // first plane, then the second
    int frames = 0;                   // samples per plane
    int channels = 0;                 // 1 or 2
    int samplingRate = 0;             // Hz, the file's own
};

// Fills `source` from interleaved samples of a file with `fileChannels` (1
// or 2) channels: planes as asked (two when `stereo`), scaled so that the
// largest magnitude in the file becomes 1.0; a silent file keeps scale 1.
// A NaN or infinite sample of the file counts as 0, in the peak and in the
// planes: one damaged sample fed to an effect's feedback would silence it
// for the rest of the run. Every sample of the source is finite. False only
// when memory runs out.
bool NormalizeWaveSource(WaveSource& source, const float* samples, int frames, int fileChannels,
                         bool stereo);
