/*
 * Turns settings text into keys with ordered lines, and back. Parse cuts the text into lines and
 * stores each value it can read through SetValue, which merges duplicates on the way in; Serialize
 * writes the same structure out again, with Quote as the counterpart of ParseQuoted. Lookups are
 * linear searches through FindKey, which normalizes the path it is given and compares without
 * ASCII case. Keys and lines live in vectors, so a pointer from FindKey or FindValue must not be
 * used after the document has changed.
 */
#include "RegistryDocument.h"

#include <algorithm>
#include <cstdio>

namespace platform {
namespace {

constexpr std::size_t kDwordDigits = 8;

// Independent of the locale; the bytes of UTF-8 sequences pass through unchanged, so only ASCII
// letters match across case.
char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = Lower(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool IsControl(char c)
{
    // Where char is signed, UTF-8 bytes are negative and would pass for control bytes without this
    // cast.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// Reads a quoted text at `line[pos]`; pos ends after the closing quote.
std::optional<std::string> ParseQuoted(std::string_view line, std::size_t& pos)
{
    if (pos >= line.size() || line[pos] != '"')
        return std::nullopt;
    std::string out;
    for (++pos; pos < line.size(); ++pos) {
        const char c = line[pos];
        if (c == '"') {
            ++pos;
            return out;
        }
        if (IsControl(c))
            return std::nullopt; // written escaped: a raw one is damage
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        // A backslash as the last byte of the line has nothing to escape.
        if (++pos >= line.size())
            return std::nullopt;
        switch (line[pos]) {
        case '\\':
            out.push_back('\\');
            break;
        case '"':
            out.push_back('"');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case 't':
            out.push_back('\t');
            break;
        case 'x': {
            // pos stands on the 'x' here, so pos + 2 is the second digit and must still lie inside
            // the line.
            if (pos + 2 >= line.size())
                return std::nullopt;
            const int high = HexDigit(line[pos + 1]);
            const int low = HexDigit(line[pos + 2]);
            if (high < 0 || low < 0 || (high == 0 && low == 0))
                return std::nullopt; // a registry string holds no zero byte
            // For \x1b this is 1 * 16 + 11 = 27.
            out.push_back(static_cast<char>(high * 16 + low));
            // Stops on the second digit; the loop's own increment steps past it.
            pos += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return std::nullopt; // no closing quote: a line cut short
}

// Escapes the bytes that ParseQuoted does not accept raw, so the text reads back the same. Zero
// bytes must be kept out beforehand: they would be written as \x00, which ParseQuoted refuses.
std::string Quote(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (IsControl(c)) {
                // Room for four characters such as \x1b and the terminating zero.
                char escaped[5];
                std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
                out += escaped;
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
    return out;
}

// The default value is written as '@' and carries an empty name in memory; a quoted empty name is
// refused, so it has just one spelling.
std::optional<RegistryValue> ParseValueLine(std::string_view line)
{
    RegistryValue value;
    std::size_t pos = 0;
    if (!line.empty() && line[0] == '@') {
        pos = 1;
    } else {
        std::optional<std::string> name = ParseQuoted(line, pos);
        if (!name || name->empty())
            return std::nullopt;
        value.name = std::move(*name);
    }
    const std::string_view rest = line.substr(pos);
    if (rest.starts_with("=sz:")) {
        // Moves past "=sz:" to the opening quote. ParseQuoted works on the whole line rather than
        // on rest, so pos can be compared with the line's end afterwards.
        pos += 4;
        std::optional<std::string> text = ParseQuoted(line, pos);
        if (!text || pos != line.size())
            return std::nullopt;
        value.type = RegistryType::String;
        value.text = std::move(*text);
        return value;
    }
    if (rest.starts_with("=dword:")) {
        // Numbers are written with all eight digits: fewer is a line cut
        // short, whose digits would make a third value, neither the stored
        // one nor the default.
        const std::string_view digits = rest.substr(7);
        if (digits.size() != kDwordDigits)
            return std::nullopt;
        std::uint32_t number = 0;
        for (char c : digits) {
            const int digit = HexDigit(c);
            if (digit < 0)
                return std::nullopt;
            // Eight digits of four bits fill the 32 bits exactly, so nothing is shifted out:
            // 0000003c ends as 3 * 16 + 12 = 60.
            number = number * 16 + static_cast<std::uint32_t>(digit);
        }
        value.type = RegistryType::Dword;
        value.number = number;
        return value;
    }
    return std::nullopt;
}

std::string ValueLine(const RegistryValue& value)
{
    std::string line = value.name.empty() ? "@" : Quote(value.name);
    if (value.type == RegistryType::Dword) {
        // Padded to the full eight digits, since ParseValueLine refuses a shorter number.
        char digits[kDwordDigits + 1];
        std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(value.number));
        line += "=dword:";
        line += digits;
    } else {
        line += "=sz:" + Quote(value.text);
    }
    return line;
}

// The path's segments below `parent`, or nullopt when it is not below it.
std::optional<std::string_view> Below(std::string_view path, std::string_view parent)
{
    // An empty parent is the root, and each path lies below it.
    if (parent.empty())
        return path;
    // Something must follow the separator, so a key is not below itself. Testing for the backslash
    // keeps Software\Foobar from passing as a sub-key of Software\Foo.
    if (path.size() <= parent.size() + 1 || path[parent.size()] != '\\')
        return std::nullopt;
    if (!RegistryNamesEqual(path.substr(0, parent.size()), parent))
        return std::nullopt;
    // For A\B\C below A this is B\C. It is a view into path, so it lasts no longer than the text
    // behind path.
    return path.substr(parent.size() + 1);
}

} // namespace

std::string NormalizeKeyPath(std::string_view keyPath)
{
    std::string out;
    for (char c : keyPath) {
        if (c == '\\' && (out.empty() || out.back() == '\\'))
            continue;
        out.push_back(c);
    }
    if (!out.empty() && out.back() == '\\')
        out.pop_back();
    return out;
}

bool RegistryNamesEqual(std::string_view a, std::string_view b)
{
    // Folds case only: paths have to go through NormalizeKeyPath first for their backslashes to
    // agree. Texts of different length are unequal.
    return std::ranges::equal(a, b, [](char x, char y) { return Lower(x) == Lower(y); });
}

RegistryDocument RegistryDocument::Parse(std::string_view fileText)
{
    RegistryDocument document;
    // Points into document.keys, which may move when a key is added; it is therefore looked up
    // again after each AddKey.
    Key* current = nullptr;
    // Below a key line that does not parse, lines have no key to go to.
    bool inUnreadableKey = false;
    while (!fileText.empty()) {
        const std::size_t end = fileText.find('\n');
        std::string_view line = fileText.substr(0, end);
        // The last line may lack its line feed; the empty remainder then ends the loop.
        fileText = end == std::string_view::npos ? std::string_view() : fileText.substr(end + 1);
        // An editor may leave more than one carriage return before a line
        // feed; kept in a comment, they would read back as another line.
        while (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.empty())
            continue;
        if (line.front() == '[') {
            // A missing ']' and empty brackets both give an empty path, which marks the key as
            // unreadable. A lone '[' fails the test too, so size() - 2 cannot wrap around.
            const std::string path = line.back() == ']'
                                         ? NormalizeKeyPath(line.substr(1, line.size() - 2))
                                         : std::string();
            inUnreadableKey = path.empty();
            if (!inUnreadableKey) {
                // Does nothing for a section seen before, so its later lines join the first one.
                document.AddKey(path);
                current = document.FindKey(path);
            }
            continue;
        }
        if (inUnreadableKey)
            continue;
        if (line.front() == ';') {
            if (current == nullptr)
                document.preamble.emplace_back(line);
            else
                current->lines.push_back({std::nullopt, std::string(line)});
            continue;
        }
        const std::optional<RegistryValue> value = ParseValueLine(line);
        // A value above the first section belongs to no key and is dropped.
        if (value && current != nullptr) {
            const std::string path = current->path;
            document.SetValue(path, *value);
        }
    }
    return document;
}

// Keys and lines go out in the order they are held, comments in their places; blank lines were not
// kept by Parse.
std::string RegistryDocument::Serialize() const
{
    std::string out;
    for (const std::string& line : preamble)
        out += line + "\n";
    for (const Key& key : keys) {
        out += "[" + key.path + "]\n";
        for (const Line& line : key.lines)
            out += (line.value ? ValueLine(*line.value) : line.comment) + "\n";
    }
    return out;
}

RegistryDocument::Key* RegistryDocument::FindKey(std::string_view keyPath)
{
    const std::string path = NormalizeKeyPath(keyPath);
    for (Key& key : keys)
        if (RegistryNamesEqual(key.path, path))
            return &key;
    return nullptr;
}

const RegistryDocument::Key* RegistryDocument::FindKey(std::string_view keyPath) const
{
    // The other overload only searches, so the cast lets both share one loop without changing the
    // document.
    return const_cast<RegistryDocument*>(this)->FindKey(keyPath);
}

const RegistryValue* RegistryDocument::FindValue(std::string_view keyPath,
                                                 std::string_view name) const
{
    const Key* key = FindKey(keyPath);
    if (key == nullptr)
        return nullptr;
    for (const Line& line : key->lines)
        if (line.value && RegistryNamesEqual(line.value->name, name))
            return &*line.value;
    return nullptr;
}

void RegistryDocument::SetValue(std::string_view keyPath, const RegistryValue& value)
{
    // Has to come first: the result of FindKey is dereferenced without a null check.
    AddKey(keyPath);
    Key& key = *FindKey(keyPath);
    for (Line& line : key.lines) {
        if (line.value && RegistryNamesEqual(line.value->name, value.name)) {
            const std::string name = line.value->name; // keeps the stored spelling
            line.value = value;
            line.value->name = name;
            return;
        }
    }
    key.lines.push_back({value, {}});
}

bool RegistryDocument::HasKey(std::string_view keyPath) const
{
    const std::string path = NormalizeKeyPath(keyPath);
    // The root exists even in an empty document.
    if (path.empty())
        return true;
    for (const Key& key : keys)
        if (RegistryNamesEqual(key.path, path) || Below(key.path, path))
            return true;
    return false;
}

void RegistryDocument::AddKey(std::string_view keyPath)
{
    if (FindKey(keyPath) == nullptr)
        keys.push_back({NormalizeKeyPath(keyPath), {}});
}

std::vector<std::string> RegistryDocument::SubKeyNames(std::string_view keyPath) const
{
    const std::string parent = NormalizeKeyPath(keyPath);
    std::vector<std::string> names;
    for (const Key& key : keys) {
        const std::optional<std::string_view> rest = Below(key.path, parent);
        if (!rest)
            continue;
        // Without a further backslash find gives npos, and the whole rest is the name.
        const std::string_view name = rest->substr(0, rest->find('\\'));
        // Several sections can lie under one sub-key: A\B\C and A\B\D both give B below A, which
        // is listed once.
        const bool known = std::ranges::any_of(
            names, [&](const std::string& seen) { return RegistryNamesEqual(seen, name); });
        if (!known)
            names.emplace_back(name);
    }
    return names;
}

} // namespace platform
