/*
 * Tests the layer that lets Windows-style library calls work on .so files. It covers how DLL names
 * map to file names, how LoadLibrary searches ORVANE_LIBRARY_PATH or takes a direct path, and how
 * GetProcAddress and LastLibraryError report symbols. It also checks that GetFileVersion finds a
 * version both by search-path name and by path, and through a note read from the file without
 * loading it. NoteLib.so aborts in its constructor, so any load during the note test would end the
 * whole process. The failure cases expect null handles, empty versions and error text that names
 * the mapped .so file.
 */
#include "platform/win/DynLib.h"
#include "platform/win/Windows.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>

using namespace win;
using testing_support::EnvGuard;

namespace {
// TEST_LIB_DIR is a macro not defined in this file. LibPath must match, character for character,
// the path the loaded library reports as its own module name.
const std::string LibDir = TEST_LIB_DIR;
const std::string LibPath = LibDir + "/TestLib.so";
} // namespace

// The table fixes the mapping rules. A ".dll" extension in any case becomes ".so", and a name with
// no extension gains ".so". Backslashes become slashes, and names already ending in .so or a
// versioned .so suffix are kept. In "a.b\\noext" the dot lies in the directory part, so only the
// last component's extension counts.
TEST(DynLib, LibraryFileNames) {
    struct Case {
        const char* name;
        const char* file;
    } cases[] = {
        {"Ktlanguage.Dll", "Ktlanguage.so"},
        {"Ktlanguage", "Ktlanguage.so"},
        {"KTDownLoad.DLL", "KTDownLoad.so"},
        {"C:\\Orvane\\WODB57S.dll", "C:/Orvane/WODB57S.so"},
        {"/opt/x/CallWebService.so", "/opt/x/CallWebService.so"},
        {"libc.so.6", "libc.so.6"},
        {"a.b\\noext", "a.b/noext.so"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LibraryFileName(c.name), c.file) << c.name;
}

TEST(DynLib, LoadsByNameThroughTheSearchPathAndByPath) {
    {
        // The nonexistent directory and the empty entry come before LibDir, so the search must
        // pass over both and still find the library in the third entry.
        EnvGuard path("ORVANE_LIBRARY_PATH", "/nonexistent::" + LibDir);
        HMODULE m = LoadLibrary("TestLib.Dll");
        ASSERT_NE(m, nullptr) << LastLibraryError();
        auto answer = reinterpret_cast<int (*)(int)>(GetProcAddress(m, "TestLibAnswer"));
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer(20), 41);
        EXPECT_EQ(GetProcAddress(m, "NoSuchExport"), nullptr);
        // A failed symbol lookup leaves the missing name in LastLibraryError.
        EXPECT_NE(LastLibraryError().find("NoSuchExport"), std::string::npos);

        // the library names itself by the file it was loaded from
        auto own = reinterpret_cast<const char* (*)()>(GetProcAddress(m, "TestLibModuleName"));
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(std::string(own()), LibPath);
        FreeLibrary(m);

        // The search path is still set in this scope, so the bare name "TestLib" resolves to the
        // same file and its version.
        EXPECT_EQ(GetFileVersion("TestLib"), "5.7.1.42");
    }
    // With the variable unset, a bare name is not found, and the error names the mapped
    // "TestLib.so".
    EnvGuard path("ORVANE_LIBRARY_PATH", std::nullopt);
    EXPECT_EQ(LoadLibrary("TestLib"), nullptr);
    EXPECT_NE(LastLibraryError().find("TestLib.so"), std::string::npos) << LastLibraryError();

    HMODULE m = LoadLibrary(LibPath);
    ASSERT_NE(m, nullptr) << LastLibraryError();
    // The library loaded by full path exports OrvaneFileVersion, and GetFileVersion by full path
    // agrees with the search-path lookup above.
    EXPECT_NE(GetProcAddress(m, "OrvaneFileVersion"), nullptr);
    FreeLibrary(m);
    EXPECT_EQ(GetFileVersion(LibPath), "5.7.1.42");
}

// The note is read from the file: the library's constructor would abort the test if it ran.
// Damaged copies give no version and no crash.
TEST(DynLib, FileVersionFromTheNoteWithoutLoading) {
    const std::string noteLib = LibDir + "/NoteLib.so";
    // Both a direct path and "NoteLib.Dll" found through the search path reach the same note.
    EXPECT_EQ(GetFileVersion(noteLib), "9.0.0.0");
    {
        EnvGuard path("ORVANE_LIBRARY_PATH", LibDir);
        EXPECT_EQ(GetFileVersion("NoteLib.Dll"), "9.0.0.0");
    }
    std::string bytes;
    {
        std::ifstream in(noteLib, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Halving a file of more than 4096 bytes still leaves well over the 64-byte ELF header. The
    // half copy therefore fails on the missing section headers, not on a short header.
    ASSERT_GT(bytes.size(), 4096u);
    testing_support::TempDir dir;
    // Each call truncates and rewrites the same Damaged.so, so every case starts from a fresh
    // file.
    auto version = [&](const std::string& content) {
        const std::string file = dir.File("Damaged.so");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
        return GetFileVersion(file);
    };
    // Cut off before the section headers, which lie at the end.
    EXPECT_EQ(version(bytes.substr(0, bytes.size() / 2)), "");
    // Section header offset pointing past the end.
    std::string far = bytes;
    // ~0 - 8 lies near the top of the uint64 range, so adding any header size to it wraps. It is
    // written in host byte order over e_shoff, and the reader must still give "".
    const uint64_t huge = ~uint64_t(0) - 8;
    std::memcpy(far.data() + offsetof(Elf64_Ehdr, e_shoff), &huge, sizeof huge);
    EXPECT_EQ(version(far), "");
    // This file holds only the four magic bytes: a valid signature with no header after it.
    EXPECT_EQ(version(std::string(ELFMAG, SELFMAG)), "");
    EXPECT_EQ(version(""), "");
    // A FIFO under a library's name neither blocks nor is handed to the loader.
    ASSERT_EQ(mkfifo(dir.File("Fifo.so").c_str(), 0600), 0);
    EXPECT_EQ(GetFileVersion(dir.File("Fifo.so")), "");
}

TEST(DynLib, FailuresAreNullHandles) {
    // An empty name fails but still sets an error text.
    EXPECT_EQ(LoadLibrary(""), nullptr);
    EXPECT_FALSE(LastLibraryError().empty());
    EXPECT_EQ(LoadLibrary("/nonexistent/Missing.Dll"), nullptr);
    EXPECT_NE(LastLibraryError().find("/nonexistent/Missing.so"), std::string::npos);
    // Null handles are accepted by GetProcAddress and FreeLibrary without a crash.
    EXPECT_EQ(GetProcAddress(nullptr, "x"), nullptr);
    FreeLibrary(nullptr);
    EXPECT_EQ(GetFileVersion("/nonexistent/Missing.Dll"), "");
    // a library without the version export
    EXPECT_EQ(GetFileVersion("libm.so.6"), "");
}
