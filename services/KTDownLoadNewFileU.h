// The new-file check of the job's server library: compare the server's copy with the local file
// and, when the local one is older or missing, fetch the packed new file and unpack it over the
// old one. The work is done by the maker's library "KTDownLoad.dll", loaded for the call; the
// upgrade runs only when the registry's upgrade switch is on. See docs/download.md.
#pragma once

#include "platform/win/DynLib.h"

#include <cstdint>
#include <string>

// The maker's download library, loaded in the constructor and released in the destructor.
class TKTDownLoad {
public:
    TKTDownLoad();
    ~TKTDownLoad();
    TKTDownLoad(const TKTDownLoad&) = delete;
    TKTDownLoad& operator=(const TKTDownLoad&) = delete;

    // The library's answer: nonzero when the local file must be replaced, negative when the
    // stamp cannot be compared. Raises when the library or its function is missing.
    int CompareFile(const std::string& stamp, const std::string& localFile);
    // False with the library's failure text (or the missing function's) in failure.
    bool DownloadFile(const std::string& serverFile, const std::string& localFile,
                      std::string& failure);
    bool UnpackFile(const std::string& packedFile, const std::string& folder, std::string& failure);

private:
    using TCompareFileToDown = int (*)(const char*, const char*);
    using TKTDownLoadFileEx = int (*)(intptr_t, const char*, const char*, const char*, const char*,
                                      const char*, int32_t*, char*, int32_t*, bool);
    using TUnZipFilesOrDir = int (*)(const char*, const char*, char*, int32_t*);
    using TAnyFunc = void (*)();

    win::HMODULE FHandle = nullptr;
    TCompareFileToDown FCompareFileToDown = nullptr;
    TKTDownLoadFileEx FKTDownLoadFileEx = nullptr;
    TUnZipFilesOrDir FUnZipFilesOrDir = nullptr;
    // Looked up as the library offers them; not called.
    TAnyFunc FCompareFileToDownEx = nullptr, FNeedDownLoad = nullptr, FUnZipFilesList = nullptr,
             FUnZipFilesXML = nullptr, FGetFileList = nullptr;
    std::string FEmpty; // the second download argument
};

// The upgrade switch: HKLM "Software\PLOV\Halvord", value "GoAhead", on when its trimmed value
// is "1". A missing key is written to the alert log and counts as off.
bool UpgradeAllowed();

// The parts of the work center's file information (tagged "<Modify>...</Modify>" or assignment
// "Modify = '...'" form): the modification stamp and the folder part of the server path.
struct TServerFileInfo {
    std::string Stamp;
    std::string Folder;
};
TServerFileInfo ParseServerFileInfo(const std::string& fileInfo);

// The server's packed file for a local file: the trimmed folder with a trailing separator (none
// when the folder is empty) + the local file's name in lower case + ".zip".
std::string ServerPackedFileName(const std::string& serverFolder, const std::string& localFile);

// Parses the file information and runs DownloadNewFile.
bool UpdateFileFromServer(const std::string& fileInfo, const std::string& localFile,
                          bool interactive, std::string& failure);
// True when the upgrade is off or the local file is current or was replaced; else false with
// the failure text in failure (also written to the alert log). Interactive: a failed download
// or unpack asks Abort or Retry.
bool DownloadNewFile(const std::string& stamp, const std::string& serverFolder,
                     const std::string& localFile, bool interactive, std::string& failure);
