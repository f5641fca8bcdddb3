/*
 * Collects mouse mapping entries in a vector while the mouse objects prepare, then installs them
 * in the run object's mapper in one go. Init comes first, since it sets the mapper and rate that
 * Commit uses. Each successful registration appends its entries and sets stepEmitted, which
 * AllocateMouseOutputs reads beforehand to decide who emits the smoothing step. Entries must stay
 * in the order in which output slots were taken, because targets and slots are matched by
 * position.
 */
#include "MouseRegistration.h"

#include "AlignedFloats.h"
#include "EngineErrors.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <new>
#include <utility>

namespace {
constexpr float kSmoothingTime = 0.05f;
constexpr float kSmoothingLevelDb = -60.0f;
constexpr float kFlushThreshold = 0.00001f;
// The float just above every int: rates from 2^31 - 64 on round up to it.
constexpr float kFirstFloatBeyondInt = 2147483648.0f;
} // namespace

void MouseRegistration::Init(MouseMapper* target, int rate)
{
    samplingRate = static_cast<float>(rate);
    mapper = target;
    leftMask = rightMask = 0;
    stepEmitted = clickRegistered = false;
    mappings.clear();
}

// Succeeds once per Init, as the mapper has a single pair of button masks. It appends two entries,
// left before right, so the caller must supply its two outputs in that order.
int MouseRegistration::RegisterClick(int leftTrigger, int rightTrigger)
{
    if (clickRegistered)
        return SetErrorMessage(kErrClickRegistered);
    clickRegistered = true;
    leftMask = TriggerMask(leftTrigger);
    rightMask = TriggerMask(rightTrigger);
    MouseMapping left;
    left.kind = MouseMapping::kLeftButton;
    MouseMapping right;
    right.kind = MouseMapping::kRightButton;
    mappings.push_back(left);
    mappings.push_back(right);
    stepEmitted = true;
    return 0;
}

int MouseRegistration::RegisterLinear(int axis, float leftOffset, float rightOffset)
{
    MouseMapping m;
    m.kind = MouseMapping::kLinear;
    m.w2.axis = axis;
    m.w3 = leftOffset;
    m.w4 = rightOffset;
    mappings.push_back(m);
    stepEmitted = true;
    return 0;
}

int MouseRegistration::RegisterGaussian(float centerX, float centerY, float v)
{
    MouseMapping m;
    m.kind = MouseMapping::kGaussian;
    m.w2.centerX = centerX;
    m.w3 = centerY;
    // Squaring drops the sign: v = 4 and v = -4 both store 8.
    m.w4 = v * v * 0.5f;
    mappings.push_back(m);
    stepEmitted = true;
    return 0;
}

int MouseRegistration::RegisterLog(int axis, float ratioMin, float ratioMax, float leftRatio,
                                   float rightRatio)
{
    // Equal ratios would make the base 1 and its logarithm 0, the divisor below.
    if (ratioMin == ratioMax)
        return SetErrorMessage(kErrInternal);
    const float lo = std::min(ratioMin, ratioMax);
    const float hi = std::max(ratioMin, ratioMax);
    MouseMapping m;
    m.kind = MouseMapping::kExponential;
    m.w2.axis = axis;
    m.direction = ratioMin < ratioMax ? 1 : -1;
    const float base = hi / lo;
    // For ratios 1 to 16 with leftRatio 4, base is 16, scale 15 and leftExponent log 4 / log 16 =
    // 0.5; with the range given as 16 to 1, direction makes it -0.5.
    m.w3 = base;
    m.w4 = base - 1.0f;
    const double logBase = std::log(static_cast<double>(base));
    // A ratio of 0 or below has no logarithm: the exponent becomes NaN and
    // so does the target, which is what the curve's definition gives.
    m.leftExponent = static_cast<float>(m.direction * std::log(static_cast<double>(leftRatio))
                                        / logBase);
    m.rightExponent = static_cast<float>(m.direction * std::log(static_cast<double>(rightRatio))
                                         / logBase);
    mappings.push_back(m);
    stepEmitted = true;
    return 0;
}

int MouseRegistration::Commit()
{
    const int n = static_cast<int>(mappings.size());
    std::unique_ptr<MouseMapping[]> committed(new (std::nothrow)
                                                  MouseMapping[static_cast<std::size_t>(n)]);
    if (committed == nullptr)
        return SetErrorMessage(kErrInternal);
    // Converting a float beyond int's range is undefined: a rate of 2147483647 is held as
    // 2147483648.0f, so it takes INT_MAX instead.
    const int rate = samplingRate < kFirstFloatBeyondInt ? static_cast<int>(samplingRate) : INT_MAX;
    AlignedFloatPtr targets;
    if (mapper->smoother.Setup(n, kSmoothingTime, kSmoothingLevelDb, rate, kFlushThreshold, false)
            != 0
        || AllocZeroedFloats(targets, static_cast<std::size_t>(n)) != 0)
        return -1;
    // Nothing from here on allocates, so entries, targets and count change together or not at all.
    std::copy(mappings.begin(), mappings.end(), committed.get());
    mapper->mappings = std::move(committed);
    mapper->targets = std::move(targets);
    mapper->count = n;
    mapper->leftMask = leftMask;
    mapper->rightMask = rightMask;
    mapper->flushCounter = 0;
    return 0;
}
