#pragma once
// The fade-out with which both output devices end a run on Stop: 0.1 s, a
// level that starts at 1 and falls by 1/4800 (a 32-bit float) per frame
// down to 0, where it stays. In float steps the level after 4800 frames is
// still 1.9e-5 above 0, so 4801 frames carry sound and the level is 0 from
// the next on. Runs on the audio thread; the level carries over from block
// to block.

class OutputFade {
public:
    // The devices run at 48000 Hz only.
    static constexpr int kFrames = 48000 / 10;
    static constexpr float kStep = 1.0f / static_cast<float>(kFrames);

    void Restart() noexcept { level = 1.0f; }

    // Multiplies each frame of both planes by the level, then lowers it.
    void Apply(float* left, float* right, int frames) noexcept
    {
        for (int i = 0; i < frames; ++i) {
            left[i] *= level;
            right[i] *= level;
            level -= kStep;
            if (level < 0.0f)
                level = 0.0f;
        }
    }

    // Whether every frame from here on is silent.
    bool Silent() const noexcept { return level == 0.0f; }

private:
    float level = 1.0f;
};
