#pragma once
// The text form of one settings-store file: keys in [sections], each with
// typed values. Strings and 32-bit numbers are kept apart, as the registry
// keeps REG_SZ and REG_DWORD apart:
//
//   [Software\Ostralware2007\DORVE\AppInfo]
//   "AudioFile_Path"=sz:"/home/me/wav"
//   "RecBufferSize"=dword:0000003c
//   @=sz:"the key's default value"
//
// Key paths and value names compare without case (ASCII), as the registry's
// do. Inside quotes, \\ \" \n \r \t and \xHH escape bytes, and a control
// byte stands only escaped; everything else, UTF-8 included, stands as it
// is. A number is exactly eight hex digits. A line starting with ';' is a
// comment and is kept.
//
// A value is read whole or not at all: a line that does not parse to its
// end (a number or text cut short, trailing bytes, a damaged file) reads as
// missing, never as part of a value, and is dropped when the file is
// written again; so are the lines under a key line that does not parse.
// When a value appears twice in a key the last one counts, and the file is
// written with it once, where the first stood.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class RegistryType : std::uint32_t {
    String = 1, // REG_SZ
    Dword = 4,  // REG_DWORD
};

struct RegistryValue {
    std::string name; // empty for the key's default value
    RegistryType type = RegistryType::String;
    std::string text;
    std::uint32_t number = 0;
};

class RegistryDocument {
public:
    static RegistryDocument Parse(std::string_view fileText);
    std::string Serialize() const;

    // The value, or null when the key or the value is not there.
    const RegistryValue* FindValue(std::string_view keyPath, std::string_view name) const;
    // Adds the key (and the value) when missing; replaces the value's type
    // and contents.
    void SetValue(std::string_view keyPath, const RegistryValue& value);
    // A key exists when it has a section or when a section lies below it.
    bool HasKey(std::string_view keyPath) const;
    void AddKey(std::string_view keyPath);
    // Names of the direct sub-keys, in the order their sections first appear.
    std::vector<std::string> SubKeyNames(std::string_view keyPath) const;

private:
    struct Line {
        std::optional<RegistryValue> value; // or, when empty, a comment
        std::string comment;
    };
    struct Key {
        std::string path;
        std::vector<Line> lines;
    };

    Key* FindKey(std::string_view keyPath);
    const Key* FindKey(std::string_view keyPath) const;

    std::vector<std::string> preamble; // comments before the first section
    std::vector<Key> keys;
};

// Compares key paths or value names as the registry does: without ASCII
// case, a run of backslashes counting as one, none at either end.
bool RegistryNamesEqual(std::string_view a, std::string_view b);
std::string NormalizeKeyPath(std::string_view keyPath);

} // namespace platform
