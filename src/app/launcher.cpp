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
    return cwd.back() == '/' ? cwd + file : cwd + '/' + file;
}

bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = uint8_t(text[i]);
        int follow = 0;
        uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            follow = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            follow = 2;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            follow = 3;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (i + size_t(follow) >= text.size())
            return false;
        for (int k = 1; k <= follow; ++k) {
            const auto next = uint8_t(text[i + size_t(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points past the last are not UTF-8.
        if ((follow == 2 && code < 0x800) || (follow == 3 && code < 0x10000) ||
            (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
        i += size_t(follow) + 1;
    }
    return true;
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
    if (!IsValidUtf8(arguments[1]))
        return std::nullopt;
    return CommandRequest(arguments, 2);
}

} // namespace kvc::launcher
