#include "platform/win/DynLib.h"

#include "platform/rtl/SysUtils.h"
#include "platform/win/Paths.h"
#include "platform/win/Windows.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace win {

namespace {

thread_local std::string LastError;

void SetError(std::string text) {
    LastError = std::move(text);
}

std::string DlError() {
    const char* e = ::dlerror();
    return e ? std::string(e) : std::string("unknown dynamic loader error");
}

HMODULE Open(const std::string& file) {
    ::dlerror();
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) SetError(DlError());
    return handle;
}

} // namespace

std::string LibraryFileName(std::string_view name) {
    std::string file = NativePath(name);
    const std::string ext = ExtractFileExt(file);
    if (ext.empty())
        file += ".so";
    else if (rtl::SameText(ext, ".dll"))
        file = ChangeFileExt(file, ".so");
    return file;
}

namespace {

// The file LoadLibrary opens: a name with a folder as given; else the first folder of the search
// that holds it (a library found there that fails to load is not passed over for one further
// down the path, as on the system); else the bare name, for the dynamic loader's own rules.
std::string LocateLibrary(const std::string& file) {
    if (file.find('/') != std::string::npos) return file;
    std::vector<std::string> folders;
    if (const char* env = std::getenv("ORVANE_LIBRARY_PATH"))
        for (const std::string& f : rtl::SplitString(env, ":"))
            if (!f.empty()) folders.push_back(IncludeTrailingPathDelimiter(f));
    if (const std::string exe = GetExeFileName(); !exe.empty())
        folders.push_back(ExtractFilePath(exe));
    for (const std::string& folder : folders)
        if (FileExists(folder + file)) return folder + file;
    return file;
}

// The version note of an ELF file (ORVANE_FILE_VERSION): read from the file, never loaded, so
// nothing of the library runs. Every offset and size is checked against the file: a damaged
// or hostile file gives no version, not a crash.
enum class TNote { Found, Absent, Unreadable };
TNote ReadVersionNote(const std::string& path, std::string& version) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return TNote::Unreadable;
    struct Closer {
        int Fd;
        ~Closer() { ::close(Fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return TNote::Unreadable;
    const uint64_t size = uint64_t(st.st_size);
    auto readAt = [&](uint64_t offset, void* buffer, uint64_t length) {
        return offset <= size && length <= size - offset &&
               ::pread(fd, buffer, size_t(length), off_t(offset)) == ssize_t(length);
    };
    Elf64_Ehdr eh{};
    if (!readAt(0, &eh, sizeof eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
        eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_ident[EI_DATA] != ELFDATA2LSB ||
        eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shnum == 0 || eh.e_shstrndx >= eh.e_shnum)
        return TNote::Unreadable;
    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    if (!readAt(eh.e_shoff, sections.data(), uint64_t(eh.e_shnum) * sizeof(Elf64_Shdr)))
        return TNote::Unreadable;
    const Elf64_Shdr& names = sections[eh.e_shstrndx];
    if (names.sh_size > (1u << 20)) return TNote::Unreadable;
    std::string table(size_t(names.sh_size), '\0');
    if (!readAt(names.sh_offset, table.data(), names.sh_size)) return TNote::Unreadable;
    static const char kSection[] = ".note.orvane.version";
    for (const Elf64_Shdr& sh : sections) {
        if (sh.sh_name >= table.size() || std::strcmp(table.c_str() + sh.sh_name, kSection) != 0)
            continue;
        if (sh.sh_size < 12 || sh.sh_size > 4096) return TNote::Unreadable;
        std::vector<char> note(size_t(sh.sh_size));
        if (!readAt(sh.sh_offset, note.data(), sh.sh_size)) return TNote::Unreadable;
        uint32_t header[3];
        std::memcpy(header, note.data(), sizeof header);
        const uint64_t nameSize = header[0], descSize = header[1];
        const uint64_t descAt = 12 + ((nameSize + 3) & ~uint64_t(3));
        if (header[2] != 1 || nameSize != 7 || std::memcmp(note.data() + 12, "Orvane", 7) != 0 ||
            descAt > note.size() || descSize > note.size() - descAt)
            return TNote::Unreadable;
        version.assign(note.data() + descAt, strnlen(note.data() + descAt, size_t(descSize)));
        return TNote::Found;
    }
    return TNote::Absent;
}

} // namespace

HMODULE LoadLibrary(std::string_view nameOrPath) {
    if (rtl::Trim(nameOrPath).empty()) {
        SetError("LoadLibrary: empty library name");
        return nullptr;
    }
    return Open(LocateLibrary(LibraryFileName(nameOrPath)));
}

void FreeLibrary(HMODULE module) {
    if (module) ::dlclose(module);
}

void* GetProcAddress(HMODULE module, std::string_view symbol) {
    if (!module) {
        SetError("GetProcAddress: no library handle for '" + std::string(symbol) + "'");
        return nullptr;
    }
    ::dlerror();
    void* p = ::dlsym(module, std::string(symbol).c_str());
    if (!p) SetError(DlError());
    return p;
}

std::string LastLibraryError() {
    return LastError;
}

std::string GetFileVersion(std::string_view fileName) {
    if (rtl::Trim(fileName).empty()) return {};
    std::string version;
    const std::string file = LocateLibrary(LibraryFileName(fileName));
    const bool inFolder = file.find('/') != std::string::npos;
    if (inFolder) {
        switch (ReadVersionNote(file, version)) {
        case TNote::Found:
            return version;
        case TNote::Unreadable:
            return {}; // missing, not a regular file, damaged: never handed to the loader
        case TNote::Absent:
            break;
        }
    }
    // Libraries of an earlier build carry the version as an export only.
    HMODULE module = Open(file);
    if (!module) return {};
    using VersionFunc = const char* (*)();
    if (auto fn = reinterpret_cast<VersionFunc>(GetProcAddress(module, "OrvaneFileVersion")))
        if (const char* text = fn()) version = text;
    FreeLibrary(module);
    return version;
}

} // namespace win
