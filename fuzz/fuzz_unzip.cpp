// The download library's unpacking: any bytes as the fetched zip, unpacked into a folder of its
// own. Whatever the archive says, nothing may appear beside that folder, and a refused archive
// leaves the folder empty.
#include "suite/ktdownload/KTDownLoad.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path base = [] {
        std::string tmpl = fs::temp_directory_path() / "fuzz-unzip-XXXXXX";
        if (!::mkdtemp(tmpl.data())) std::abort();
        return fs::path(tmpl);
    }();
    const fs::path packed = base / "new.zip";
    const fs::path target = base / "target";
    fs::create_directories(target);
    {
        std::ofstream out(packed, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    char error[256];
    int32_t files = -1;
    const int ok = UnZipFilesOrDir(packed.c_str(), target.c_str(), error, &files);
    if (!ok && (files != 0 || error[0] == '\0' || !fs::is_empty(target))) std::abort();
    for (const auto& e : fs::directory_iterator(base))
        if (e.path() != packed && e.path() != target) std::abort();
    fs::remove_all(target);
    return 0;
}
