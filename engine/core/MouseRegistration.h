#pragma once
// Where the mouse objects register their mapping entries during the first
// preparation pass; Commit installs them in the run object's mapper.

#include "MouseMapper.h"

#include <cstdint>
#include <vector>

class MouseRegistration {
public:
    std::uint32_t leftMask = 0;
    std::uint32_t rightMask = 0;
    bool stepEmitted = false;
    bool clickRegistered = false;
    float samplingRate = 0.0f;
    MouseMapper* mapper = nullptr;
    std::vector<MouseMapping> mappings;

    void Init(MouseMapper* target, int rate);
    int RegisterClick(int leftTrigger, int rightTrigger);
    int RegisterLinear(int axis, float leftOffset, float rightOffset);
    int RegisterGaussian(float centerX, float centerY, float v);
    int RegisterLog(int axis, float ratioMin, float ratioMax, float leftRatio, float rightRatio);
    // 0, or -1 after error 102; the mapper stays inert on failure.
    int Commit();
};

// The click-word bit of trigger number t (1 to 32); 0 for trigger 0.
constexpr std::uint32_t TriggerMask(int trigger)
{
    return trigger <= 0 || trigger > 32 ? 0u : 1u << (trigger - 1);
}
