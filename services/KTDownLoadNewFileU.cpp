/*
 * Replaces a local file with a newer packed copy from the server, using functions looked up in a
 * download library. DownloadNewFile checks a registry switch and asks the library whether the
 * server's stamp is newer. It then builds the server and temporary zip names, downloads the zip
 * and unpacks it into the local file's folder, offering Abort/Retry prompts when interactive.
 * UpdateFileFromServer takes the stamp and folder from a server description written either as tags
 * or as quoted assignments. A failure becomes a logged message in failure and a false result,
 * while a disallowed upgrade or an up-to-date file counts as success.
 */
#include "services/KTDownLoadNewFileU.h"

#include "services/AlertLog.h"

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Interaction.h"
#include "platform/win/Paths.h"
#include "platform/win/Registry.h"
#include "platform/win/Windows.h"

#include <cstring>

namespace {

constexpr const char* kLogName = "KTDownLoadNewFileU";
constexpr size_t kTextSize = 256;

// Casts the exported address to the function type; an export that is not found gives null.
template <class F> F Lookup(win::HMODULE handle, const char* name) {
    return reinterpret_cast<F>(win::GetProcAddress(handle, name));
}

// The text between open and the next close after it; empty when close does not follow.
std::string Between(const std::string& text, size_t start, const std::string& close) {
    // start is an index, not a tag: for "ab'c", start 0 and close "'" give "ab".
    const size_t end = text.find(close, start);
    return end == std::string::npos ? std::string() : text.substr(start, end - start);
}

// The tag form wins whenever the opening tag is present, even without its closing tag; only
// otherwise is the assignment searched up to the next quote. For example, "<Modify>abc</Modify>"
// and "Modify = 'abc'" both give "abc".
std::string Item(const std::string& text, const std::string& tag, const std::string& assign) {
    if (size_t p = text.find("<" + tag + ">"); p != std::string::npos)
        return Between(text, p + tag.size() + 2, "</" + tag + ">");
    if (size_t p = text.find(assign); p != std::string::npos)
        return Between(text, p + assign.size(), "'");
    return {};
}

// A file on a network share cannot be replaced from here.
bool OnNetworkShare(const std::string& file) {
    // A double backslash anywhere in the path counts as a share, as does any path the platform
    // reports as on a network.
    return file.find("\\\\") != std::string::npos || win::IsNetworkPath(file);
}

// Asks Abort or Retry after a failed step; false for Abort.
bool AskRetry(const std::string& text) {
    return vcl::MessageDlg(text, vcl::TMsgDlgType::mtError,
                           {vcl::TMsgDlgBtn::mbAbort, vcl::TMsgDlgBtn::mbRetry}) == vcl::mrRetry;
}

} // namespace

TKTDownLoad::TKTDownLoad() {
    FHandle = win::LoadLibrary("KTDownLoad.dll");
    // When the library does not load, all the lookups are skipped.
    if (!FHandle) return;
    FCompareFileToDown = Lookup<TCompareFileToDown>(FHandle, "CompareFileToDown");
    FKTDownLoadFileEx = Lookup<TKTDownLoadFileEx>(FHandle, "KTDownLoadFileEx");
    FUnZipFilesOrDir = Lookup<TUnZipFilesOrDir>(FHandle, "UnZipFilesOrDir");
    FCompareFileToDownEx = Lookup<TAnyFunc>(FHandle, "CompareFileToDownEx");
    FNeedDownLoad = Lookup<TAnyFunc>(FHandle, "NeedDownLoad");
    FUnZipFilesList = Lookup<TAnyFunc>(FHandle, "UnZipFilesList");
    FUnZipFilesXML = Lookup<TAnyFunc>(FHandle, "UnZipFilesXML");
    FGetFileList = Lookup<TAnyFunc>(FHandle, "GetFileList");
}

TKTDownLoad::~TKTDownLoad() {
    win::FreeLibrary(FHandle);
}

int TKTDownLoad::CompareFile(const std::string& stamp, const std::string& localFile) {
    // Throws when the function is missing. DownloadNewFile reads a result of 0 as up to date, a
    // negative one as undecidable and a positive one as needing the download.
    if (!FCompareFileToDown)
        throw rtl::Exception("function KtDownLoad.CompareFileToDown not found!");
    return FCompareFileToDown(stamp.c_str(), localFile.c_str());
}

bool TKTDownLoad::DownloadFile(const std::string& serverFile, const std::string& localFile,
                               std::string& failure) {
    if (!FKTDownLoadFileEx) {
        failure = "function KtDownLoad.KTDownLoadFile not found!";
        return false;
    }
    int32_t size = 0, code = 0;
    char text[kTextSize] = {};
    const bool ok = FKTDownLoadFileEx(0, FEmpty.c_str(), "PLOV", "60", serverFile.c_str(),
                                      localFile.c_str(), &size, text, &code, false) != 0;
    // The library writes its message into the 256-byte buffer, and strnlen keeps the copy inside
    // it even without a terminating zero; failure is set on success as well.
    failure.assign(text, ::strnlen(text, kTextSize));
    return ok;
}

bool TKTDownLoad::UnpackFile(const std::string& packedFile, const std::string& folder,
                             std::string& failure) {
    if (!FUnZipFilesOrDir) {
        failure = "function KtDownLoad.UnZipFilesOrDir not found!";
        return false;
    }
    int32_t count = 0;
    char text[kTextSize] = {};
    const bool ok = FUnZipFilesOrDir(packedFile.c_str(), folder.c_str(), text, &count) != 0;
    // The message is taken the same way as in DownloadFile.
    failure.assign(text, ::strnlen(text, kTextSize));
    return ok;
}

bool UpgradeAllowed() {
    win::TRegistry reg;
    reg.RootKey = win::HKEY::HKEY_LOCAL_MACHINE;
    // The key is opened read-only under the local machine hive; a missing key is logged and
    // forbids the upgrade.
    if (!reg.OpenKeyReadOnly("Software\\PLOV\\Halvord")) {
        WriteAlertLogLocal(kLogName, "Read Upgrader Registry Error: No UPGRADER_REGISTRY_PATH",
                           "D");
        return false;
    }
    // Only the value "1", after trimming, allows the upgrade.
    return rtl::Trim(reg.ReadString("GoAhead")) == "1";
}

TServerFileInfo ParseServerFileInfo(const std::string& fileInfo) {
    TServerFileInfo r;
    r.Stamp = Item(fileInfo, "Modify", "Modify = '");
    // Folder keeps only the directory part of Path, up to its last delimiter.
    r.Folder = win::ExtractFilePath(Item(fileInfo, "Path", "Path = '"));
    return r;
}

std::string ServerPackedFileName(const std::string& serverFolder, const std::string& localFile) {
    const std::string folder = rtl::Trim(serverFolder);
    const std::string name = rtl::LowerCase(win::ExtractFileName(localFile)) + ".zip";
    // For folder " upd " and local file "C:\App\Foo.DLL", the result is "upd\foo.dll.zip"; an
    // empty folder gives "foo.dll.zip" alone.
    return folder.empty() ? name : win::IncludeTrailingPathDelimiter(folder) + name;
}

bool UpdateFileFromServer(const std::string& fileInfo, const std::string& localFile,
                          bool interactive, std::string& failure) {
    const TServerFileInfo info = ParseServerFileInfo(fileInfo);
    return DownloadNewFile(info.Stamp, info.Folder, localFile, interactive, failure);
}

bool DownloadNewFile(const std::string& stamp, const std::string& serverFolder,
                     const std::string& localFile, bool interactive, std::string& failure) {
    failure.clear();
    // A disallowed upgrade leaves the file alone and reports success with an empty failure.
    if (!UpgradeAllowed()) return true;
    // The loader frees the library when the function returns, after both steps.
    TKTDownLoad loader;
    try {
        const int compared = loader.CompareFile(stamp, localFile);
        if (compared == 0) return true;
        // The library cannot tell (the stamp is not a date): replacing the file blindly could
        // put an older library in place, so the check fails instead.
        if (compared < 0)
            throw rtl::Exception(rtl::Format("Compare new file[%s] failed. The server's stamp "
                                             "is not a date: '%s'",
                                             localFile.c_str(), stamp.c_str()));
        if (OnNetworkShare(localFile))
            throw rtl::Exception(rtl::Format("Net File can't update![%s]", localFile.c_str()));
        const std::string serverFile = ServerPackedFileName(serverFolder, localFile);
        // The download lands in the temporary folder under the local name plus ".zip" with its
        // case kept, while the server name is lower-cased.
        const std::string packedFile = win::IncludeTrailingPathDelimiter(win::GetTempPath()) +
                                       win::ExtractFileName(localFile) + ".zip";
        // Each step repeats until it succeeds; when not interactive, or on Abort, the first
        // failure is thrown with the library's message.
        for (;;) {
            std::string text;
            if (loader.DownloadFile(serverFile, packedFile, text)) break;
            const std::string message =
                rtl::Format("DownLoad new file[%s] failed. %s", localFile.c_str(), text.c_str());
            if (!interactive || !AskRetry(message)) throw rtl::Exception(message);
        }
        for (;;) {
            std::string text;
            // The zip is unpacked into the folder of the local file.
            if (loader.UnpackFile(packedFile, win::ExtractFilePath(localFile), text)) break;
            const std::string message =
                rtl::Format("Unzip new file[%s] failed. %s", localFile.c_str(), text.c_str());
            if (!interactive || !AskRetry(message)) throw rtl::Exception(message);
        }
        return true;
    } catch (const std::exception& e) {
        // Exceptions thrown above, a missing library function included, end here: the message goes
        // to failure and to the alert log, and the result is false.
        failure = e.what();
        WriteAlertLogLocal(kLogName, failure, "D");
        return false;
    }
}
