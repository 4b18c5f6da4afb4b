// The maker's download library KTDownLoad.so: is a local file older than the server's copy,
// fetch the server's packed copy, unpack it over the local file.
//
//   int CompareFileToDown(const char* serverStamp, const char* localFile)
// 1 when the local file must be replaced: it is missing, or the server's stamp is later than
// its modification time (whole seconds, local time). 0 when it is current, or when the stamp is
// blank (the server knows no copy) and the local file exists. -1 when the stamp is not a date.
// Stamps: "YYYY/MM/DD hh:nn:ss", with "-" or "/" between the date's parts, a space or "T"
// before the time, optionally ":zzz" or ".zzz" milliseconds, or the time left out;
// "YYYYMMDDhhnnss" (optionally with three digits of milliseconds) or "YYYYMMDD".
//
//   int KTDownLoadFileEx(intptr_t owner, const char* login, const char* product,
//                        const char* timeoutSeconds, const char* serverFile,
//                        const char* localFile, int32_t* bytes, char* errorText,
//                        int32_t* errorCode, bool showProgress)
// Fetches serverFile into localFile. serverFile is an http:// or https:// address (libcurl) or
// a file path; "\" counts as "/" in both. login, when not empty, is "user:password" for HTTP
// authentication; product names the client in the User-Agent header; timeoutSeconds limits the
// whole transfer (default 60; $ORVANE_DOWNLOAD_TIMEOUT_MS, when set, replaces it in
// milliseconds); connecting takes at most 10 s of it. The file is written under a temporary
// name in localFile's folder and renamed over localFile when complete: a failed transfer leaves
// localFile as it was. Files above 512 MiB are refused. owner and showProgress are kept for the
// callers' sake: there is no window. Answers 1 when fetched (bytes: its size); else 0 with the
// failure text in errorText (256 bytes, zero-terminated) and in errorCode the HTTP status, the
// libcurl code or the errno value.
//
//   int UnZipFilesOrDir(const char* packedFile, const char* targetFolder, char* errorText,
//                       int32_t* fileCount)
// Unpacks the zip packedFile into targetFolder (which must exist), with the entries' folders.
// Refused: entries whose names are absolute or leave the folder through "..", entries that are
// neither files nor folders (links), folders of the target that are links, a damaged archive,
// an archive without files, more than 1 GiB unpacked. Each file is written under a temporary
// name in its folder and renamed into place only once the whole archive has been read without
// fault, so on failure no file of the target is changed. A replaced file keeps its permissions.
// Answers 1 when unpacked (fileCount: the files written); else 0 with the failure text in
// errorText (256 bytes, zero-terminated).
//
// Thread-safe: every call has its own handles.
#pragma once

#include <cstdint>

extern "C" {
int CompareFileToDown(const char* serverStamp, const char* localFile);
int KTDownLoadFileEx(intptr_t owner, const char* login, const char* product,
                     const char* timeoutSeconds, const char* serverFile, const char* localFile,
                     int32_t* bytes, char* errorText, int32_t* errorCode, bool showProgress);
int UnZipFilesOrDir(const char* packedFile, const char* targetFolder, char* errorText,
                    int32_t* fileCount);
}
