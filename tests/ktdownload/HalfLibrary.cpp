// A download library that lacks one entry: the comparison always asks for the new file; the
// download, when present, writes an empty file.
#include <cstdint>
#include <cstdio>

#define HALF_EXPORT extern "C" __attribute__((visibility("default")))

HALF_EXPORT int CompareFileToDown(const char*, const char*) {
    return 1;
}

#ifndef KTD_WITHOUT_DOWNLOAD
HALF_EXPORT int KTDownLoadFileEx(intptr_t, const char*, const char*, const char*, const char*,
                                 const char* localFile, int32_t*, char*, int32_t*, bool) {
    if (FILE* f = std::fopen(localFile, "wb")) std::fclose(f);
    return 1;
}
#endif
