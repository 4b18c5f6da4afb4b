/*
 * Reads whole files into bytes and turns those bytes into UTF-8 text. ReadWholeFile fills a buffer
 * from a regular file only, reporting why in error on failure. DecodeTextFile picks the encoding
 * in a fixed order: a UTF-16 byte-order mark (passed to Utf16ToUtf8), then valid UTF-8, then the
 * ANSI code page, then code page 1252.
 */
#include "platform/win/TextFile.h"

#include "platform/win/CodePage.h"
#include "platform/win/Windows.h"

#include "platform/rtl/SysUtils.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win::detail {

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* error) {
    bytes.clear();
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // Non-blocking: opening a FIFO for reading would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // The reason is the system's text for errno, e.g. "No such file or directory".
    if (fd < 0) return fail(std::strerror(errno));
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    // Because the open is non-blocking, this check rejects a FIFO, device or folder before any
    // read is attempted.
    if (ok && !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(S_ISDIR(st.st_mode) ? "is a folder, not a file" : "is not a regular file");
    }
    if (ok) {
        // The size is only a hint; the loop reads until read returns 0, so the bytes hold whatever
        // the file yields.
        bytes.reserve(static_cast<size_t>(st.st_size));
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n == 0) break;
            if (n < 0) {
                if (errno == EINTR) continue;
                ok = false;
                break;
            }
            bytes.append(buf, static_cast<size_t>(n));
        }
    }
    // errno is saved before close, which may change it; it is only used when ok is false.
    const int readErrno = errno;
    ::close(fd);
    if (!ok) {
        bytes.clear();
        return fail(std::strerror(readErrno));
    }
    if (error) error->clear();
    return true;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    // An odd last byte is left out by the integer division.
    const size_t units = bytes.size() / 2;
    const auto unit = [&](size_t i) -> char16_t {
        const auto a = static_cast<unsigned char>(bytes[2 * i]);
        const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
        return static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    std::string out;
    out.reserve(units);
    for (size_t i = 0; i < units; ++i) {
        const char16_t u = unit(i);
        // A high surrogate followed by a low one forms one code point, e.g. D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            const char16_t v = unit(i + 1);
            if (v >= 0xDC00 && v <= 0xDFFF) {
                rtl::AppendUtf8(out,
                                0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(v) - 0xDC00));
                ++i;
                continue;
            }
        }
        // A surrogate that is not part of a pair becomes U+FFFD.
        rtl::AppendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? char32_t{0xFFFD} : char32_t{u});
    }
    return out;
}

std::string DecodeTextFile(std::string_view bytes) {
    const auto starts = [&](std::string_view bom) { return bytes.substr(0, bom.size()) == bom; };
    // The UTF-16 marks are tested before the UTF-8 mark.
    if (starts("\xFF\xFE")) return Utf16ToUtf8(bytes.substr(2), false);
    if (starts("\xFE\xFF")) return Utf16ToUtf8(bytes.substr(2), true);
    if (starts("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    // Valid UTF-8 is returned as is, without its mark.
    if (IsValidUtf8(bytes)) return std::string(bytes);
    std::string text;
    if (CodePageToWide(GetACP(), bytes, text)) return text;
    // Whatever the 1252 conversion leaves in text is returned.
    CodePageToWide(1252, bytes, text);
    return text;
}

} // namespace win::detail
