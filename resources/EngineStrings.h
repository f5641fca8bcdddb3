#pragma once
// The engine library's own message table: ids 101 to 125.

// The text of `id`, or an empty text when the table has no such id.
const wchar_t* LoadEngineString(int id);
