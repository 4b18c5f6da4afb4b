/*
 * Exports three C functions: a stamp check that says whether a local file is older than a server
 * stamp, a download of an http or https URL or a local path into a file, and a zip unpacker. Both
 * writers go through TTempFile: data lands in a hidden temporary file beside its target, Finish
 * flushes and closes it, and Commit renames it over the target, so a download that fails leaves
 * the old file in place and the temporary removed. Unpack keeps every extracted file pending until
 * the whole archive has been read, then commits them in order. Errors reach the caller as text cut
 * to a 256-byte buffer plus a numeric code (an errno, a curl code or an HTTP status).
 */
#include "suite/ktdownload/KTDownLoad.h"

#include <archive.h>
#include <archive_entry.h>
#include <curl/curl.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// C linkage and default visibility let the host find these functions by name in the shared
// library, even when other symbols are built hidden.
#define KTD_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The caller's error buffer, including its terminating NUL, so PutError copies at most 255 bytes
// of text.
constexpr size_t kErrorTextSize = 256;
// 512 << 20 = 536,870,912 bytes. Downloads above this are refused, both on the HTTP stream and by
// a local file's size.
constexpr int64_t kMaxDownload = int64_t(512) << 20;
// The limit on the total bytes unpacked from one archive, summed over all of its entries rather
// than per entry.
constexpr int64_t kMaxUnpacked = int64_t(1) << 30;
// FetchHttp uses the smaller of this and the whole-transfer timeout as its connect timeout.
constexpr long kConnectTimeoutMs = 10000;

// Copies text into the caller's 256-byte buffer, cut on a UTF-8 character boundary.
void PutError(char* buffer, const std::string& text) {
    // A null buffer means the caller wants no text.
    if (!buffer) return;
    // When the text is cut, n steps back over UTF-8 continuation bytes (10xxxxxx). Example: a
    // 300-byte text with a 3-byte character starting at byte 254 has a continuation byte at 255,
    // so n goes from 255 to 254 and the partial character is dropped.
    size_t n = std::min(text.size(), kErrorTextSize - 1);
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// The unsigned char casts keep std::isspace defined for bytes above 127.
std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return std::string(s.substr(b, e - b));
}

// Backslash separators become slashes, so paths written either way reach the POSIX calls below in
// one form.
std::string Slashes(std::string s) {
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

// Builds "what: reason" from an errno value.
std::string ErrnoText(const std::string& what, int code) {
    return what + ": " + std::strerror(code);
}

// ---------------------------------------------------------------------------------------------
// Stamps

// Reads exactly n digits at s[i]; false when they are not all digits.
bool Digits(std::string_view s, size_t& i, size_t n, int& out) {
    // The bounds check comes first. i advances only on success, so a caller that fails can report
    // the position where the digits started.
    if (i + n > s.size()) return false;
    out = 0;
    for (size_t k = 0; k < n; ++k) {
        const char c = s[i + k];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    i += n;
    return true;
}

// Accepts compact YYYYMMDD, YYYYMMDDhhmmss or YYYYMMDDhhmmssmmm, or YYYY-MM-DD or YYYY/MM/DD
// optionally followed by " " or "T" and hh:mm:ss, then optionally ":mmm" or ".mmm". Milliseconds
// are parsed and range-checked by position only and are not kept in tm.
bool ParseStamp(std::string_view text, std::tm& tm) {
    const std::string s = Trim(text);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
    size_t i = 0;
    // An empty string counts as compact too and is then refused by its length of 0.
    const bool compact = s.find_first_not_of("0123456789") == std::string::npos;
    if (compact) {
        // Length and all-digits have both been checked here, so the Digits results below need no
        // test.
        if (s.size() != 8 && s.size() != 14 && s.size() != 17) return false;
        Digits(s, i, 4, y);
        Digits(s, i, 2, mo);
        Digits(s, i, 2, d);
        if (s.size() >= 14) {
            Digits(s, i, 2, h);
            Digits(s, i, 2, mi);
            Digits(s, i, 2, sec);
        }
        if (s.size() == 17) Digits(s, i, 3, ms);
    } else {
        // The separator after the year must appear again between month and day, so "2024-05/01" is
        // refused.
        if (!Digits(s, i, 4, y) || i >= s.size() || (s[i] != '/' && s[i] != '-')) return false;
        const char sep = s[i++];
        if (!Digits(s, i, 2, mo) || i >= s.size() || s[i++] != sep || !Digits(s, i, 2, d))
            return false;
        // A date alone is accepted and leaves the time at 00:00:00.
        if (i < s.size()) {
            if (s[i] != ' ' && s[i] != 'T') return false;
            ++i;
            if (!Digits(s, i, 2, h) || i >= s.size() || s[i++] != ':' || !Digits(s, i, 2, mi) ||
                i >= s.size() || s[i++] != ':' || !Digits(s, i, 2, sec))
                return false;
            if (i < s.size()) {
                if (s[i] != ':' && s[i] != '.') return false;
                ++i;
                if (!Digits(s, i, 3, ms)) return false;
            }
            // Any text left after the time or milliseconds makes the stamp invalid.
            if (i != s.size()) return false;
        }
    }
    // February is given 29 days here; the next test refuses the 29th in years that are not leap
    // years. For example, 1900 divides by 100 but not 400, so "19000229" fails.
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // tm_year counts from 1900, so earlier years are refused.
    if (y < 1900 || mo < 1 || mo > 12 || d < 1 || d > days[mo - 1] ||
        (mo == 2 && d == 29 && !leap) || h > 23 || mi > 59 || sec > 59)
        return false;
    // Zeroing first means no field keeps an earlier value.
    tm = {};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = sec;
    // -1 lets mktime decide whether daylight saving applies at that local time.
    tm.tm_isdst = -1;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Writing a file under a temporary name beside its final one

class TTempFile {
public:
    // A new file "<folder>.<name>.XXXXXX" beside target; false (with errno) when it cannot be
    // made.
    bool Create(const std::string& target) {
        // Example: target "/data/a.zip" gives the pattern "/data/.a.zip.XXXXXX". Being in the same
        // folder keeps the later rename on one filesystem, where POSIX rename replaces the target
        // atomically.
        const size_t slash = target.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
        std::string pattern = folder + "." + name + ".XXXXXX";
        // mkostemp fills in the Xs with a unique name and creates the file exclusively. O_CLOEXEC
        // keeps the descriptor out of child processes.
        FFd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (FFd < 0) return false;
        // FPath is set only after success, so the destructor never unlinks a bare pattern.
        FPath = pattern;
        FTarget = target;
        return true;
    }
    // Every failure path discards the temporary here. The destructor closes it if Finish never ran
    // and unlinks it unless Commit has cleared FPath.
    ~TTempFile() {
        if (FFd >= 0) ::close(FFd);
        if (!FPath.empty()) ::unlink(FPath.c_str());
    }
    TTempFile() = default;
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;

    // Loops over short writes and retries on EINTR. On false, errno gives the reason.
    bool Write(const void* data, size_t size) {
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t n = ::write(FFd, p, size);
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            p += n;
            size -= size_t(n);
        }
        return true;
    }
    // Flushes and closes; the permissions of the file it replaces, else mode.
    bool Finish(mode_t mode) {
        struct stat old {};
        // A replaced regular file keeps its permission bits, special bits included. Only a new
        // target gets mode.
        if (::stat(FTarget.c_str(), &old) == 0 && S_ISREG(old.st_mode)) mode = old.st_mode & 07777;
        // fsync puts the data on disk before the rename can make the target name point at it.
        if (::fchmod(FFd, mode) != 0 || ::fsync(FFd) != 0) return false;
        const int fd = FFd;
        // FFd is cleared before close, so the destructor does not close the descriptor a second
        // time even if close fails.
        FFd = -1;
        return ::close(fd) == 0;
    }
    bool Commit() {
        // If the rename fails, FPath stays set and the destructor removes the temporary.
        if (::rename(FPath.c_str(), FTarget.c_str()) != 0) return false;
        FPath.clear();
        return true;
    }
    const std::string& Target() const { return FTarget; }

private:
    int FFd = -1;
    std::string FPath, FTarget;
};

// ---------------------------------------------------------------------------------------------
// Fetching

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    // prefix must be lowercase, because only s is folded.
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// Order of choice: the environment value (a whole positive integer in milliseconds) wins; then the
// caller's seconds, which must be 1 to 86399 and may have trailing spaces; otherwise 60000.
// Example: "30" gives 30000, while "0" or "abc" gives 60000.
long TimeoutMs(const char* seconds) {
    if (const char* env = std::getenv("ORVANE_DOWNLOAD_TIMEOUT_MS")) {
        char* end = nullptr;
        const long ms = std::strtol(env, &end, 10);
        if (end != env && *end == '\0' && ms > 0) return ms;
    }
    if (seconds) {
        char* end = nullptr;
        const long s = std::strtol(seconds, &end, 10);
        if (end != seconds && Trim(end).empty() && s > 0 && s < 86400) return s * 1000;
    }
    return 60000;
}

// State shared between FetchHttp and OnData through curl's write-data pointer.
struct TFetch {
    TTempFile* File;
    int64_t Bytes = 0;
    bool TooLarge = false;
    bool WriteFailed = false;
    int WriteErrno = 0;
};

// Returning anything other than n makes curl abort the transfer as a write error. The flags tell
// FetchHttp the real cause. Example: with 536,870,000 bytes held, a 1000-byte chunk exceeds
// 536,870,912, so TooLarge is set.
size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* f = static_cast<TFetch*>(user);
    const size_t n = size * count;
    if (f->Bytes + int64_t(n) > kMaxDownload) {
        f->TooLarge = true;
        return 0;
    }
    if (!f->File->Write(data, n)) {
        f->WriteFailed = true;
        f->WriteErrno = errno;
        return 0;
    }
    f->Bytes += int64_t(n);
    return n;
}

void GlobalInit() {
    // curl_global_init must run once before any handle exists. call_once ensures a single call
    // even when threads download concurrently.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool FetchHttp(const std::string& url, const char* login, const char* product, long timeoutMs,
               TTempFile& out, int64_t& bytes, std::string& error, int& code) {
    GlobalInit();
    CURL* curl = curl_easy_init();
    if (!curl) {
        error = url + ": cannot start an HTTP transfer";
        return false;
    }
    char curlError[CURL_ERROR_SIZE] = {};
    TFetch fetch{&out};
    // The user agent is "<product> KTDownLoad/1.0", and "KTDownLoad" is used when no product is
    // given.
    const std::string agent =
        std::string(product && *product ? product : "KTDownLoad") + " KTDownLoad/1.0";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Redirects are limited to http and https as well, so a redirect to another scheme fails.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // With NOSIGNAL, curl's timeouts do not rely on signals, which would disturb a multithreaded
    // host.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(kConnectTimeoutMs, timeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    // A size the server announces above the cap is refused before any body arrives. OnData covers
    // bodies whose size is not announced.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kMaxDownload));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &fetch);
    // curl takes the login as "user:password".
    if (login && *login) curl_easy_setopt(curl, CURLOPT_USERPWD, login);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    // The status is read before cleanup frees the handle.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    bytes = fetch.Bytes;
    // The size and write flags are checked before rc, because an aborted write makes curl report
    // only a generic write error.
    if (fetch.TooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        error = url + ": larger than 512 MiB";
        code = CURLE_FILESIZE_EXCEEDED;
        return false;
    }
    if (fetch.WriteFailed) {
        error = ErrnoText(out.Target(), fetch.WriteErrno);
        code = fetch.WriteErrno;
        return false;
    }
    if (rc != CURLE_OK) {
        error = url + ": " + (curlError[0] ? curlError : curl_easy_strerror(rc));
        code = rc;
        return false;
    }
    // curl does not fail on HTTP error statuses by default, so the body of a 404 would have been
    // written. Example: a 404 gives "url: HTTP status 404" with code 404, and the caller discards
    // the temporary.
    if (status < 200 || status > 299) {
        error = url + ": HTTP status " + std::to_string(status);
        code = int(status);
        return false;
    }
    return true;
}

bool FetchFile(const std::string& path, TTempFile& out, int64_t& bytes, std::string& error,
               int& code) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    // An open that fails reports its errno. A path that opens but is not a regular file, such as a
    // folder, reports EISDIR.
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        code = fd < 0 ? errno : EISDIR;
        if (fd >= 0) ::close(fd);
        error = ErrnoText(path, code);
        return false;
    }
    // The size of a local file is checked before any copying, unlike the streamed HTTP check.
    if (st.st_size > kMaxDownload) {
        ::close(fd);
        error = path + ": larger than 512 MiB";
        code = EFBIG;
        return false;
    }
    std::vector<char> buffer(1 << 16);
    bytes = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            code = errno;
            ::close(fd);
            error = ErrnoText(path, code);
            return false;
        }
        if (!out.Write(buffer.data(), size_t(n))) {
            code = errno;
            ::close(fd);
            error = ErrnoText(out.Target(), code);
            return false;
        }
        bytes += n;
    }
    ::close(fd);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Unpacking

// The entry's path below the target, "/"-separated, with "." and "x/.." parts dropped; false
// when it is absolute, empty or leaves the target through "..".
bool SafeEntryPath(std::string name, std::vector<std::string>& parts) {
    // Backslashes are turned into slashes first, so "a\..\..\x" is caught like "a/../../x".
    name = Slashes(std::move(name));
    parts.clear();
    if (name.empty() || name[0] == '/') return false;
    if (name.size() >= 2 && name[1] == ':') return false; // "C:..." drive names
    size_t start = 0;
    // Using <= makes the loop handle the part after the last slash. Empty parts from "a//b" or a
    // trailing "/" are dropped. Example: "a/./b/../c" gives [a, c]; "../x" fails; "./" leaves
    // nothing and fails.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part == "..") {
            if (parts.empty()) return false;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    return !parts.empty();
}

// The folders an unpacking made, removed again (when empty) unless it succeeds.
struct TMadeFolders {
    std::vector<std::string> Paths;
    bool Keep = false;
    // Folders are removed in reverse order, so children go before their parents. rmdir fails on a
    // folder that is not empty, leaving it in place.
    ~TMadeFolders() {
        if (!Keep)
            for (auto p = Paths.rbegin(); p != Paths.rend(); ++p)
                ::rmdir(p->c_str());
    }
};

// Makes the folders of parts[0..count) below root; refuses any that exists as something other
// than a folder (a link could lead out of the target).
bool MakeFolders(const std::string& root, const std::vector<std::string>& parts, size_t count,
                 TMadeFolders& made, std::string& error) {
    // root ends in "/". Only folders created here are recorded, so folders that already existed
    // are never removed. Example: root "/t/", parts [a, b, f.txt] and count 2 make /t/a and
    // /t/a/b.
    std::string path = root;
    for (size_t i = 0; i < count; ++i) {
        path += parts[i];
        struct stat st {};
        // lstat does not follow links, so a link to a folder is refused like any other non-folder.
        if (::lstat(path.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) {
                error = path + ": exists and is not a folder";
                return false;
            }
        } else if (::mkdir(path.c_str(), 0755) == 0) {
            made.Paths.push_back(path);
        } else {
            error = ErrnoText(path, errno);
            return false;
        }
        path += '/';
    }
    return true;
}

struct TArchive {
    // The reader is freed on every return path from Unpack.
    archive* A = archive_read_new();
    ~TArchive() { archive_read_free(A); }
    std::string Error() const {
        const char* e = archive_error_string(A);
        return e ? e : "damaged archive";
    }
};

bool Unpack(const std::string& packed, const std::string& target, int& files, std::string& error) {
    struct stat st {};
    // The target folder must already exist; it is never created here.
    if (target.empty() || ::stat(target.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "target folder '" + target + "' does not exist";
        return false;
    }
    const std::string root = target.back() == '/' ? target : target + "/";
    TArchive a;
    // The central directory must be there and agree: a cut-short download is refused.
    archive_read_support_format_zip_seekable(a.A);
    if (archive_read_open_filename(a.A, packed.c_str(), 1 << 16) != ARCHIVE_OK) {
        error = packed + ": " + a.Error();
        return false;
    }
    TMadeFolders made; // declared first: the files in them go before they do
    // Files wait here until every entry has been read. If a later entry fails, their destructors
    // unlink all the temporaries and no target is replaced.
    std::vector<std::unique_ptr<TTempFile>> pending;
    int64_t total = 0;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        archive_entry* entry = nullptr;
        const int r = archive_read_next_header(a.A, &entry);
        if (r == ARCHIVE_EOF) break;
        // ARCHIVE_WARN still yields a usable header, so the entry is processed.
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
            error = packed + ": " + a.Error();
            return false;
        }
        const char* raw = archive_entry_pathname(entry);
        const std::string name = raw ? raw : "";
        std::vector<std::string> parts;
        if (!SafeEntryPath(name, parts)) {
            error = packed + ": entry '" + name + "' lies outside the target folder";
            return false;
        }
        const mode_t type = archive_entry_filetype(entry);
        // A folder entry only creates folders and writes no file.
        if (type == AE_IFDIR) {
            if (!MakeFolders(root, parts, parts.size(), made, error)) return false;
            continue;
        }
        // Links, devices and hard-link entries are refused, so every written entry is plain data
        // under root.
        if (type != AE_IFREG || archive_entry_hardlink(entry)) {
            error = packed + ": entry '" + name + "' is not a plain file";
            return false;
        }
        // parts is not empty here, so size() - 1 names exactly the parent folders of the file.
        if (!MakeFolders(root, parts, parts.size() - 1, made, error)) return false;
        std::string dest = root;
        for (size_t i = 0; i < parts.size(); ++i)
            dest += (i ? "/" : "") + parts[i];
        auto file = std::make_unique<TTempFile>();
        if (!file->Create(dest)) {
            error = ErrnoText(dest, errno);
            return false;
        }
        for (;;) {
            const la_ssize_t n = archive_read_data(a.A, buffer.data(), buffer.size());
            if (n == 0) break;
            if (n < 0) {
                error = packed + ": " + name + ": " + a.Error();
                return false;
            }
            total += n;
            // The total runs across entries. Example: three entries of 400 MiB reach 1200 MiB on
            // the third, above the 1024 MiB limit, and the unpacking fails.
            if (total > kMaxUnpacked) {
                error = packed + ": more than 1 GiB unpacked";
                return false;
            }
            if (!file->Write(buffer.data(), size_t(n))) {
                error = ErrnoText(dest, errno);
                return false;
            }
        }
        // Only the rwx bits from the archive are kept. An entry stored with none gets 0644. Finish
        // still prefers the mode of a file being replaced.
        mode_t mode = archive_entry_perm(entry) & 0777;
        if (mode == 0) mode = 0644;
        if (!file->Finish(mode)) {
            error = ErrnoText(dest, errno);
            return false;
        }
        pending.push_back(std::move(file));
    }
    // An archive holding only folders fails, and TMadeFolders then removes the empty folders it
    // created.
    if (pending.empty()) {
        error = packed + ": holds no file";
        return false;
    }
    // Every target is checked before any commit, because renaming a file over a folder fails. This
    // way a folder in the way stops the run before anything is replaced.
    for (const auto& f : pending) {
        struct stat old {};
        if (::lstat(f->Target().c_str(), &old) == 0 && S_ISDIR(old.st_mode)) {
            error = f->Target() + ": is a folder";
            return false;
        }
    }
    files = 0;
    // Commits run in archive order. If a rename fails partway, the files already renamed remain,
    // and Keep stays false.
    for (const auto& f : pending) {
        if (!f->Commit()) {
            error = ErrnoText(f->Target(), errno);
            return false;
        }
        ++files;
    }
    // The folders are kept only after every file has been committed.
    made.Keep = true;
    return true;
}

} // namespace

// Returns 1 when the server file should be fetched, 0 when not, and -1 for an unreadable stamp,
// even when the local file is missing. A missing or blank stamp gives 1 only when there is no
// local regular file. Otherwise a stamp one second after the file's modification time gives 1, and
// an equal one gives 0.
KTD_EXPORT int CompareFileToDown(const char* serverStamp, const char* localFile) {
    struct stat st {};
    const bool exists = localFile && *localFile && ::stat(Slashes(localFile).c_str(), &st) == 0 &&
                        S_ISREG(st.st_mode);
    if (!serverStamp || Trim(serverStamp).empty()) return exists ? 0 : 1;
    std::tm tm{};
    if (!ParseStamp(serverStamp, tm)) return -1;
    if (!exists) return 1;
    // mktime reads the stamp as local time.
    const time_t stamp = std::mktime(&tm);
    return stamp > st.st_mtime ? 1 : 0;
}

// Returns 1 on success and 0 on failure. The outputs are cleared first, so they hold defined
// values on every return.
KTD_EXPORT int KTDownLoadFileEx(intptr_t /*owner*/, const char* login, const char* product,
                                const char* timeoutSeconds, const char* serverFile,
                                const char* localFile, int32_t* bytes, char* errorText,
                                int32_t* errorCode, bool /*showProgress*/) {
    PutError(errorText, "");
    if (bytes) *bytes = 0;
    if (errorCode) *errorCode = 0;
    std::string error;
    int code = 0;
    int64_t size = 0;
    // The source is trimmed; the target only has its slashes normalised.
    const std::string source = Trim(serverFile ? serverFile : "");
    const std::string target = Slashes(localFile ? localFile : "");
    bool ok = false;
    if (source.empty()) {
        error = "no server file given";
        code = EINVAL;
    } else if (target.empty()) {
        error = "no local file given";
        code = EINVAL;
    } else {
        TTempFile out;
        // The temporary is created before any transfer, so an unwritable target folder fails
        // early.
        if (!out.Create(target)) {
            code = errno;
            error = ErrnoText(target, code);
        } else {
            const bool http =
                StartsWithNoCase(source, "http://") || StartsWithNoCase(source, "https://");
            if (!http && source.find("://") != std::string::npos) {
                error = source + ": only http, https and folder paths are supported";
                code = EINVAL;
            } else if (http) {
                ok = FetchHttp(Slashes(source), login, product, TimeoutMs(timeoutSeconds), out,
                               size, error, code);
            } else {
                ok = FetchFile(Slashes(source), out, size, error, code);
            }
            // 0644 applies only when no target existed. On success the fetched bytes replace the
            // target in a single rename.
            if (ok && (!out.Finish(0644) || !out.Commit())) {
                code = errno;
                error = ErrnoText(target, code);
                ok = false;
            }
        }
    }
    if (!ok) {
        PutError(errorText, error);
        if (errorCode) *errorCode = code;
        return 0;
    }
    // The byte count is clamped to fit the 32-bit output.
    if (bytes) *bytes = size > INT32_MAX ? INT32_MAX : int32_t(size);
    return 1;
}

// Returns 1 with fileCount set to the number of files written, or 0 with the error text. A null
// target folder becomes "", which Unpack refuses.
KTD_EXPORT int UnZipFilesOrDir(const char* packedFile, const char* targetFolder, char* errorText,
                               int32_t* fileCount) {
    PutError(errorText, "");
    if (fileCount) *fileCount = 0;
    std::string error;
    int files = 0;
    if (!packedFile || !*packedFile) {
        PutError(errorText, "no packed file given");
        return 0;
    }
    if (!Unpack(Slashes(packedFile), Slashes(targetFolder ? targetFolder : ""), files, error)) {
        PutError(errorText, error);
        return 0;
    }
    if (fileCount) *fileCount = files;
    return 1;
}
