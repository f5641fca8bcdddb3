#pragma once
// Conversion between the float work planes and a driver's buffers in each
// sample type the driver may use. Float-to-integer conversion truncates
// toward zero; a NaN becomes 0 and a value beyond the type's range its
// nearest end, so no input gives an undefined conversion. Big-endian types
// are converted as their little-endian layout with the bytes reversed.
// Audio thread: nothing here allocates or locks.

// Writes `frames` samples of `plane` into `buffer`; false, writing nothing,
// for a type that is not converted.
bool ConvertToDriver(int sampleType, const float* plane, void* buffer, int frames) noexcept;
// Reads `frames` samples of `buffer` into `plane` (big-endian samples are
// reversed in place in `buffer` first); a non-finite sample becomes 0.
// False, leaving the plane as it was, for a type that is not converted.
bool ConvertFromDriver(int sampleType, void* buffer, float* plane, int frames) noexcept;
