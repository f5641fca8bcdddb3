#pragma once
// The one way a class owns its processing state: a heap record, its body,
// that owns every array it points to and frees them in its destructor, so
// that a body left half-built by a failed pass is freed like a whole one.
// The class holds it in a std::unique_ptr, makes it in its first build
// pass with MakeBody, hands body.get() to its step, and resets it in
// ReleaseDSP; nothing else frees it.

#include "EngineErrors.h"

#include <memory>
#include <new>

// Replaces `body` with a new value-initialised record: every field not
// given a value by its declaration starts at zero. 0, or -1 after error 102
// when the allocation fails.
template <typename Body>
int MakeBody(std::unique_ptr<Body>& body)
{
    body.reset(new (std::nothrow) Body());
    return body != nullptr ? 0 : SetErrorMessage(kErrInternal);
}
