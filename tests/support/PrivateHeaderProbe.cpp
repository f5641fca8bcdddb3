// Built by the test engine_headers_private only, which expects it not to
// compile: an internal header of the engine must not be on the include path
// of a program that links the libraries.
#include "engine/core/DSPEngine.h"
