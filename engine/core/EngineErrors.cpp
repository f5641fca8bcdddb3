#include "EngineErrors.h"

#include "EngineGlobals.h"
#include "resources/EngineStrings.h"

namespace {

// Keeps the error path free of exceptions: when memory is so short that the
// text cannot be built, the text says so as far as it can.
void StoreFallbackText() noexcept
{
    std::wstring& text = Globals().lastErrorText;
    try {
        text = kFatalErrorText;
    } catch (...) {
        text.clear();
    }
}

} // namespace

int SetErrorMessage(int id) noexcept
{
    // A resource text is loaded into a buffer of 255 characters, so longer
    // texts are cut to 254; an unknown id leaves only the context.
    constexpr std::size_t kMaxResourceChars = 254;
    try {
        std::wstring text = LoadEngineString(id);
        if (text.size() > kMaxResourceChars)
            text.resize(kMaxResourceChars);
        EngineGlobals& g = Globals();
        text += L'(';
        text += g.errorContext;
        text += L')';
        g.lastErrorText = std::move(text);
    } catch (...) {
        StoreFallbackText();
    }
    return -1;
}

int SetErrorText(const wchar_t* text) noexcept
{
    try {
        Globals().lastErrorText = text;
    } catch (...) {
        StoreFallbackText();
    }
    return -1;
}

void SetErrorContext(const std::wstring& context)
{
    Globals().errorContext = context;
}

const std::wstring& GetErrorContext() noexcept
{
    return Globals().errorContext;
}

std::wstring CopyLastError()
{
    return Globals().lastErrorText;
}
