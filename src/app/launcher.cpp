/*
 * Builds the request the launcher sends a running instance for "view FILE" or "open FILE": the
 * file is made absolute, checked as UTF-8, and the two arguments are written as a JSON string
 * array after "Command ".
 */
#include "launcher.h"

#include <cstdint>

namespace kvc::launcher {
namespace {

void AppendJsonString(std::string& out, const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = uint8_t(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

} // namespace

std::string AbsolutePath(const std::string& file, const std::string& cwd) {
    if (file.empty() || file.front() == '/' || cwd.empty())
        return file;
    // A cwd ending in '/' such as "/" gives "/a.png", not "//a.png".
    return cwd.back() == '/' ? cwd + file : cwd + '/' + file;
}

std::string CommandRequest(const std::string* arguments, int count) {
    std::string out = "Command [";
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += ',';
        AppendJsonString(out, arguments[i]);
    }
    out += ']';
    return out;
}

std::optional<std::string> ForwardedFileRequest(int argc, const char* const* argv,
                                                const std::string& cwd) {
    if (argc != 3)
        return std::nullopt;
    const std::string command = argv[1];
    if ((command != "view" && command != "open") || argv[2][0] == '\0')
        return std::nullopt;
    const std::string arguments[] = {command, AbsolutePath(argv[2], cwd)};
    // Checked after joining, so a non-UTF-8 cwd also sends the command to the program itself.
    if (!IsValidUtf8(arguments[1]))
        return std::nullopt;
    return CommandRequest(arguments, 2);
}

} // namespace kvc::launcher
