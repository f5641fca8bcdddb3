#pragma once
// The engine's last-error text and error context. Every failing operation
// stores its message here and returns -1; the clients fetch the text through
// the exported LastError. Only the thread that makes structural calls writes
// them: DoSample and the mouse exports never do.

#include <string>

enum ErrorId : int {
    kErrInit = 101,
    kErrInternal = 102,
    kErrBadIndex = 103,
    kErrNotParent = 104,
    kErrUnattachedChild = 105,
    kErrNotPresettable = 106,
    kErrWrongType = 107,
    kErrNotPatchSource = 108,
    kErrNotPatchDestination = 109,
    kErrOutOfRange = 110,
    kErrInputNotPatched = 111,
    kErrTooManyChildren = 112,
    kErrChildNotAccepted = 113,
    kErrRunning = 114,
    kErrSourceHasNoSlot = 115,
    kErrValueNotSet = 116,
    kErrTooManyZones = 117,
    kErrClickRegistered = 118,
    kErrMinEqualsMax = 119,
    kErrNoChildren = 120,
    kErrBadSize = 121,
    kErrBulkSizeMismatch = 122,
    kErrNotSorted = 123,
    kErrOutputNotPatched = 124,
    kErrMaskTimeTooLarge = 125,
};

// Stores the text of `id` followed by "(" + context + ")"; returns -1.
// Neither setter throws, so every export can report through them.
int SetErrorMessage(int id) noexcept;
// Stores `text` unchanged, without context; returns -1.
int SetErrorText(const wchar_t* text) noexcept;
// Sets the class key appended to messages while preparation runs.
void SetErrorContext(const std::wstring& context);
const std::wstring& GetErrorContext() noexcept;
std::wstring CopyLastError();

inline constexpr const wchar_t* kFatalErrorText = L"Fatal Error";
