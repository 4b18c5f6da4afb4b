// The new-file check of the server library and the download library it loads: an upgrade from
// a folder and over HTTP, the stamps, and bad input that must leave the old library untouched.
#include "services/AlertLog.h"
#include "services/KTDownLoadNewFileU.h"
#include "suite/demo/DemoInstall.h"
#include "suite/ktdownload/KTDownLoad.h"

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Interaction.h"
#include "platform/win/DynLib.h"
#include "platform/win/Paths.h"
#include "platform/win/Windows.h"
#include "tests/services/HttpEndpoint.h"
#include "tests/support/TestSupport.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <utime.h>

using testing_support::EnvGuard;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

namespace fs = std::filesystem;

// ExpectOldInPlace compares the local file to this byte for byte, so any partial overwrite by a
// failed upgrade shows up.
constexpr const char* kOldLibrary = "the old library, byte for byte";

// One entry for Zip: a Folder entry becomes a directory with mode 0755 and size 0, any other a
// regular file with mode 0644 holding Data.
struct TEntry {
    std::string Name;
    std::string Data;
    bool Folder = false;
};

// A zip written with libarchive, entry names as given (also "../x" and "/x").
std::string Zip(const std::vector<TEntry>& entries, const std::string& scratch) {
    // The archive is written to the scratch path, read back into a string, and the scratch file
    // removed, so every call may reuse one scratch path. EXPECT is used instead of ASSERT because
    // gtest's ASSERT only works in functions returning void.
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    EXPECT_EQ(archive_write_open_filename(a, scratch.c_str()), ARCHIVE_OK);
    for (const TEntry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.Name.c_str());
        archive_entry_set_filetype(entry, e.Folder ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(entry, e.Folder ? 0755 : 0644);
        // The size goes into the header before any data; folders have empty Data, so their size is
        // 0 and nothing is written for them.
        archive_entry_set_size(entry, la_int64_t(e.Data.size()));
        archive_write_header(a, entry);
        if (!e.Data.empty()) archive_write_data(a, e.Data.data(), e.Data.size());
        archive_entry_free(entry);
    }
    // Closing writes the end of the zip, so the file is only read after this.
    archive_write_close(a);
    archive_write_free(a);
    std::string bytes = ReadFile(scratch);
    fs::remove(scratch);
    return bytes;
}

// Seconds since 1970 of a local time.
time_t LocalTime(int y, int mo, int d, int h, int mi, int s) {
    // Zeroed first; the year is stored from 1900 and the month from 0, so month 6 becomes tm_mon
    // 5.
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // -1 lets mktime decide whether daylight saving applies at that local time.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

void SetFileTime(const std::string& file, time_t t) {
    // Access and modification time are both set to t.
    utimbuf times{t, t};
    ASSERT_EQ(::utime(file.c_str(), &times), 0) << file;
}

// The log file sits beside the running executable, its name built from "KTDownLoadNewFileU" and
// "D"; tests look in it for "] " followed by the expected text.
std::string AlertLog() {
    return ReadFile(
        AlertLogFileName(win::ExtractFilePath(win::GetExeFileName()), "KTDownLoadNewFileU", "D"));
}

// Answers each dialog with the next of its answers (Abort when they run out) and may act
// before answering.
class TRetryResponder : public vcl::IInteraction {
public:
    // Every request in the order shown; the count also selects the answer.
    std::vector<vcl::TDialogRequest> Dialogs;
    std::vector<int> Answers;
    // Runs before the answer is chosen, so a test can change the server while the dialog is open.
    std::function<void()> OnDialog;

    int ShowDialog(const vcl::TDialogRequest& request) override {
        Dialogs.push_back(request);
        if (OnDialog) OnDialog();
        // Dialog n, counted from 0, gets Answers[n]: with {Retry, Abort} the first gets Retry, the
        // second Abort, and any later one Abort by default.
        const size_t i = Dialogs.size() - 1;
        return i < Answers.size() ? Answers[i] : vcl::mrAbort;
    }
    // No modal form or exception box is shown in tests; both calls are ignored.
    void DriveModal(vcl::TCustomForm&) override {}
    void ShowException(const std::exception&) override {}
};

// An installation's server package folder with an old library in it, a server folder for the
// packed new one, the upgrade switch on and the download library on the library path.
class Upgrade : public ::testing::Test {
protected:
    // Members are initialized in declaration order, so Dir must stay first: later members build
    // their paths with Dir.File.
    TempDir Dir;
    EnvGuard Registry{"ORVANE_REGISTRY", Dir.File("registry.reg")};
    EnvGuard Library{"ORVANE_LIBRARY_PATH", std::string(KTDOWNLOAD_DIR)};
    EnvGuard Temp{"TMPDIR", Dir.File("tmp")};
    // Guarded with nullopt so the timeout variable has a known state;
    // AServerThatNeverAnswersTimesOut sets its own short value over it.
    EnvGuard Timeout{"ORVANE_DOWNLOAD_TIMEOUT_MS", std::nullopt};
    // The file being upgraded; its package on the server is the lowercased name plus ".zip",
    // wodb57s.so.zip in Server.
    std::string Local = Dir.File("S_PKG/WODB57S.so");
    std::string Server = Dir.File("server/S_PKG/");
    std::string NewLibrary = ReadFile(KTD_TEST_LIB);

    void SetUp() override {
        // tmp must exist because TMPDIR points there and the downloaded package is placed in it,
        // as the unzip failure texts naming tmp/WODB57S.so.zip show.
        fs::create_directories(Dir.File("tmp"));
        fs::create_directories(Server);
        SetSwitch("\"GoAhead\"=\"1\"");
        WriteFile(Local, kOldLibrary);
        // The local file gets a fixed local noon; tests send server stamps one second later, or
        // earlier, than it.
        SetFileTime(Local, LocalTime(2026, 6, 1, 12, 0, 0));
    }

    // A registry file of its own for each switch, so the store sees the change at once.
    void SetSwitch(const std::string& values, bool withKey = true) {
        // Static, so the count runs across every test in the process and each switch gets a file
        // name not used before.
        static int n = 0;
        const std::string file = Dir.File("registry" + std::to_string(++n) + ".reg");
        // Without the key the values go under another key, which UpgradeAllowed must treat as no
        // switch at all.
        WriteFile(file, "Windows Registry Editor Version 5.00\n\n" +
                            std::string(withKey ? "[HKEY_LOCAL_MACHINE\\Software\\PLOV\\Halvord]\n"
                                                : "[HKEY_LOCAL_MACHINE\\Software\\Other]\n") +
                            values + "\n");
        // Points the registry variable straight at the new file, replacing the value Registry set.
        setenv("ORVANE_REGISTRY", file.c_str(), 1);
    }

    // The new library as a single entry at the archive's root, under the local file's exact name.
    std::string PackedNew() { return Zip({{"WODB57S.so", NewLibrary}}, Dir.File("scratch.zip")); }
    void PutOnServer(const std::string& zipBytes) {
        WriteFile(Server + "wodb57s.so.zip", zipBytes);
    }

    // The tagged form; the library takes the folder from Path up to its last separator, so folder
    // must end in one, as Server does.
    std::string Info(const std::string& stamp, const std::string& folder) const {
        return "<File><Modify>" + stamp + "</Modify><Path>" + folder + "WODB57S.so</Path></File>";
    }

    // interactive false returns failures in failure without any dialog; InteractiveRetryAndAbort
    // passes true.
    bool Run(const std::string& stamp, std::string& failure, bool interactive = false) {
        return UpdateFileFromServer(Info(stamp, Server), Local, interactive, failure);
    }

    // The old library is untouched and no temporary file is left beside it.
    void ExpectOldInPlace() {
        EXPECT_EQ(ReadFile(Local), kOldLibrary);
        // Anything else in S_PKG, such as a half-written download or unpacked file, fails the
        // test.
        for (const auto& e : fs::directory_iterator(Dir.File("S_PKG")))
            EXPECT_EQ(e.path().filename(), "WODB57S.so") << "left behind: " << e.path();
    }
};

TEST(KTDownLoadCompare, StampAgainstTheLocalFile) {
    // Calls the library's comparison directly: 1 means the stamp is newer or the file is missing,
    // 0 not newer, -1 not a date. The symbol is cast to the header's declared type, so both must
    // agree.
    const win::HMODULE library = win::LoadLibrary(std::string(KTDOWNLOAD_DIR) + "/KTDownLoad.so");
    ASSERT_NE(library, nullptr) << win::LastLibraryError();
    const auto compare = reinterpret_cast<decltype(&CompareFileToDown)>(
        win::GetProcAddress(library, "CompareFileToDown"));
    ASSERT_NE(compare, nullptr);
    TempDir dir;
    const std::string file = dir.File("X.so");
    WriteFile(file, "x");
    // The reference time: the first three cases are one second after, equal and one second before
    // it.
    SetFileTime(file, LocalTime(2026, 6, 1, 12, 0, 0));
    // By the table, date-only and fractional forms are accepted, a fraction past the file's second
    // still answers 0, a blank stamp answers 0 for an existing file and 1 for a missing one, and a
    // malformed stamp answers -1 even when the file is missing.
    struct Case {
        const char* Stamp;
        const char* File;
        int Answer;
    } cases[] = {
        {"2026/06/01 12:00:01", "X.so", 1},
        {"2026/06/01 12:00:00", "X.so", 0},
        {"2026/06/01 11:59:59", "X.so", 0},
        {"2026-06-02T00:00:00", "X.so", 1},
        {"2026/06/01 12:00:01:500", "X.so", 1},
        {"20260601120001", "X.so", 1},
        {"20260601120000999", "X.so", 0},
        {"20260602", "X.so", 1},
        {" 2026/05/31 ", "X.so", 0},
        {"2020/01/01", "missing.so", 1},
        {"", "X.so", 0},
        {"  ", "missing.so", 1},
        {"yesterday", "X.so", -1},
        {"2026/13/01 00:00:00", "X.so", -1},
        {"2026/02/29 00:00:00", "X.so", -1},
        {"2026/06/01 24:00:00", "X.so", -1},
        {"2026/06/01 12:00", "X.so", -1},
        {"202606011200", "missing.so", -1},
        {"2026/06-01", "X.so", -1},
        {"2026/06/01 12:00:00 junk", "X.so", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compare(c.Stamp, dir.File(c.File).c_str()), c.Answer)
            << "'" << c.Stamp << "' against " << c.File;
    // Freed only after all cases; a failed ASSERT above returns before reaching it.
    win::FreeLibrary(library);
}

// Folder is Path up to and including its last slash or backslash; Stamp is empty when Modify is
// missing or left unclosed.
TEST(KTDownLoadNewFile, FileInformationInBothForms) {
    struct Case {
        const char* Info;
        const char* Stamp;
        const char* Folder;
    } cases[] = {
        {"<Modify>2026/06/01 12:00:00</Modify><Path>/srv/S_PKG/WODB57S.so</Path>",
         "2026/06/01 12:00:00", "/srv/S_PKG/"},
        {"Modify = '2026/06/01 12:00:00' Path = '/srv/S_PKG/WODB57S.so'", "2026/06/01 12:00:00",
         "/srv/S_PKG/"},
        {"Path = '\\\\srv\\pkg\\WODB57S.DLL', Modify = '2026/06/01'", "2026/06/01",
         "\\\\srv\\pkg\\"},
        {"<Path>http://host/pkg/WODB57S.so</Path><Modify>1</Modify>", "1", "http://host/pkg/"},
        // The tagged form wins; an open tag without its close gives nothing.
        {"<Modify>20260601 Modify = 'other' <Path>x/y</Path>", "", "x/"},
        {"Modify = 'unclosed", "", ""},
        {"<Path>WODB57S.so</Path>", "", ""},
    };
    for (const Case& c : cases) {
        const TServerFileInfo info = ParseServerFileInfo(c.Info);
        EXPECT_EQ(info.Stamp, c.Stamp) << c.Info;
        EXPECT_EQ(info.Folder, c.Folder) << c.Info;
    }
    // The packed name is the file name lowercased plus ".zip": an empty folder gives the bare
    // name, a folder is trimmed and given a separator, and any folder in the local path is
    // dropped.
    EXPECT_EQ(ServerPackedFileName("", "/opt/S_PKG/WODB57S.so"), "wodb57s.so.zip");
    EXPECT_EQ(ServerPackedFileName(" /srv/Pkg ", "WODB57S.so"), "/srv/Pkg/wodb57s.so.zip");
    EXPECT_EQ(ServerPackedFileName("http://h/p/", "/x/WODB57S.so"), "http://h/p/wodb57s.so.zip");
}

// Only "1", surrounding spaces ignored, under the expected key turns the upgrade on.
TEST_F(Upgrade, TheSwitchDecidesWhetherAnythingHappens) {
    struct Case {
        const char* Values;
        bool WithKey;
        bool Allowed;
    } cases[] = {
        {"\"GoAhead\"=\" 1 \"", true, true}, {"\"GoAhead\"=\"1\"", true, true},
        {"\"GoAhead\"=\"0\"", true, false},  {"\"GoAhead\"=\"yes\"", true, false},
        {"\"Other\"=\"1\"", true, false},    {"\"GoAhead\"=\"1\"", false, false},
    };
    for (const Case& c : cases) {
        SetSwitch(c.Values, c.WithKey);
        EXPECT_EQ(UpgradeAllowed(), c.Allowed) << c.Values << (c.WithKey ? "" : " (no key)");
    }
    // Off: answered true at once; no library is loaded and the file is not looked at.
    EnvGuard noLibrary("ORVANE_LIBRARY_PATH", Dir.File("nowhere"));
    // Preset so the check below proves the call clears it.
    std::string failure = "stale";
    EXPECT_TRUE(Run("2099/01/01 00:00:00", failure));
    EXPECT_EQ(failure, "");
    ExpectOldInPlace();
    EXPECT_NE(AlertLog().find("] Read Upgrader Registry Error: No UPGRADER_REGISTRY_PATH"),
              std::string::npos);
}

TEST_F(Upgrade, FromAFolderWhenTheServerIsNewer) {
    PutOnServer(PackedNew());
    std::string failure;
    // One second newer than the local file, so the package is fetched, unpacked and put in place.
    ASSERT_TRUE(Run("2026/06/01 12:00:01", failure)) << failure;
    EXPECT_EQ(ReadFile(Local), NewLibrary);
    EXPECT_EQ(win::GetFileVersion(Local), "2.0.0.0");
    // Now current: nothing is fetched even when the server's copy is gone.
    fs::remove(Server + "wodb57s.so.zip");
    EXPECT_TRUE(Run("2026/06/01 12:00:01", failure)) << failure;
    EXPECT_EQ(ReadFile(Local), NewLibrary);
}

TEST_F(Upgrade, AnOlderServerCopyIsNotFetched) {
    PutOnServer(PackedNew());
    std::string failure;
    // Older than the local file, so the comparison answers 0 and the run succeeds without touching
    // it.
    EXPECT_TRUE(Run("2026/05/31 23:59:59", failure)) << failure;
    ExpectOldInPlace();
}

TEST_F(Upgrade, AMissingLibraryIsInstalledAlsoWithTheAssignmentForm) {
    // A name that goes down and up again stays inside the folder.
    PutOnServer(Zip({{"./sub/../WODB57S.so", NewLibrary}}, Dir.File("scratch.zip")));
    // With the local file gone the comparison answers 1 whatever the stamp.
    fs::remove(Local);
    std::string failure;
    // The assignment form, its two parts separated by a semicolon.
    ASSERT_TRUE(UpdateFileFromServer(
        "Modify = '2026/06/01 12:00:00'; Path = '" + Server + "WODB57S.so'", Local, false, failure))
        << failure;
    EXPECT_EQ(ReadFile(Local), NewLibrary);
}

TEST_F(Upgrade, OverHttp) {
    const std::string zip = PackedNew();
    HttpEndpoint http([&](const HttpRequest& r) {
        // Only the exact package path answers 200; every other path gets 404, which the second
        // part uses.
        if (r.RequestLine.rfind("GET /pkg/wodb57s.so.zip ", 0) == 0) return HttpResponse{200, zip};
        return HttpResponse{404, "not here"};
    });
    std::string failure;
    ASSERT_TRUE(
        UpdateFileFromServer(Info("2026/06/02 08:00:00", http.Url("/pkg/")), Local, false, failure))
        << failure;
    EXPECT_EQ(ReadFile(Local), NewLibrary);
    // The package was fetched with exactly one request.
    ASSERT_EQ(http.Requests().size(), 1u);
    EXPECT_NE(http.Requests()[0].Headers.find("User-Agent: PLOV KTDownLoad"), std::string::npos);

    // A folder the server does not have.
    WriteFile(Local, kOldLibrary);
    // The first part replaced the library, so the old one and its time are restored.
    SetFileTime(Local, LocalTime(2026, 6, 1, 12, 0, 0));
    EXPECT_FALSE(UpdateFileFromServer(Info("2026/06/02 08:00:00", http.Url("/other/")), Local,
                                      false, failure));
    // Download failures read the step and local file, then the URL and the reason.
    EXPECT_EQ(failure, "DownLoad new file[" + Local + "] failed. " +
                           http.Url("/other/wodb57s.so.zip") + ": HTTP status 404");
    ExpectOldInPlace();
    EXPECT_NE(AlertLog().find("] " + failure), std::string::npos);
}

TEST_F(Upgrade, AServerThatNeverAnswersTimesOut) {
    HttpEndpoint http([](const HttpRequest&) { return HttpResponse{200, "", true}; });
    // 300 ms, so the download gives up well inside the 5-second bound checked below.
    EnvGuard shortTimeout("ORVANE_DOWNLOAD_TIMEOUT_MS", "300");
    std::string failure;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(UpdateFileFromServer(Info("2026/06/02 08:00:00", http.Url("/pkg/")), Local, false,
                                      failure));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // Only the prefix is fixed; the reason after the URL must mention "timed out".
    EXPECT_EQ(failure.rfind("DownLoad new file[" + Local + "] failed. " + http.Url("/pkg/") +
                                "wodb57s.so.zip: ",
                            0),
              0u)
        << failure;
    EXPECT_NE(failure.find("timed out"), std::string::npos) << failure;
    ExpectOldInPlace();
}

TEST_F(Upgrade, BadPackagesAreRefusedAndChangeNothing) {
    const std::string good = PackedNew();
    std::string damaged = good;
    // Flips 16 bytes from a third of the way in; XOR with 0x55 changes every one of them.
    for (size_t i = damaged.size() / 3; i < damaged.size() / 3 + 16; ++i)
        damaged[i] ^= 0x55; // inside the packed data
    const std::string scratch = Dir.File("scratch.zip");
    // An empty Reason matches any text, since find of an empty string returns 0, so those cases
    // only check that unpacking failed.
    struct Case {
        const char* What;
        std::string Bytes;
        const char* Reason;
    } cases[] = {
        {"damaged", damaged, ""},
        {"cut short", good.substr(0, good.size() / 2), ""},
        // Every entry whole, only the archive's directory at its end missing.
        {"directory cut off", good.substr(0, good.size() - 30), ""},
        {"not a zip", "<html>502 Bad Gateway</html>", ""},
        {"empty", Zip({}, scratch), ""},
        {"folders only", Zip({{"sub/", "", true}}, scratch), "holds no file"},
        {"parent", Zip({{"../WODB57S.so", "evil"}}, scratch), "lies outside the target folder"},
        {"deep parent", Zip({{"x/../../evil.so", "evil"}}, scratch), "lies outside"},
        {"absolute", Zip({{Dir.File("evil.so"), "evil"}}, scratch), "lies outside"},
        {"backslashes", Zip({{"..\\evil.so", "evil"}}, scratch), "lies outside"},
        // A good entry first: it must not be put in place when a later one is refused.
        {"good then bad", Zip({{"WODB57S.so", NewLibrary}, {"../evil.so", "evil"}}, scratch),
         "lies outside"},
    };
    // The cases share one fixture; each overwrites the server's package and relies on the last
    // leaving the old library in place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        PutOnServer(c.Bytes);
        std::string failure;
        EXPECT_FALSE(Run("2026/06/02 08:00:00", failure));
        // The download lands in the temporary folder under the local file's name plus ".zip", so
        // unzip failures name that path.
        EXPECT_EQ(failure.rfind("Unzip new file[" + Local + "] failed. " + Dir.File("tmp/") +
                                    "WODB57S.so.zip: ",
                                0),
                  0u)
            << failure;
        EXPECT_NE(failure.find(c.Reason), std::string::npos) << failure;
        ExpectOldInPlace();
        // Both would be entries escaping S_PKG by one level; neither may appear.
        EXPECT_FALSE(fs::exists(Dir.File("evil.so")));
        EXPECT_FALSE(fs::exists(Dir.File("WODB57S.so")));
    }
}

TEST_F(Upgrade, AFolderOfTheTargetThatIsALinkIsNotFollowed) {
    fs::create_directories(Dir.File("elsewhere"));
    // S_PKG/sub is a link to a folder outside; an entry under sub/ would land in elsewhere if the
    // link were followed.
    fs::create_directory_symlink(Dir.File("elsewhere"), Dir.File("S_PKG/sub"));
    PutOnServer(Zip({{"sub/evil.so", "evil"}}, Dir.File("scratch.zip")));
    std::string failure;
    EXPECT_FALSE(Run("2026/06/02 08:00:00", failure));
    EXPECT_NE(failure.find("sub: exists and is not a folder"), std::string::npos) << failure;
    EXPECT_FALSE(fs::exists(Dir.File("elsewhere/evil.so")));
    EXPECT_EQ(ReadFile(Local), kOldLibrary);
}

TEST_F(Upgrade, AStampThatIsNotADateIsRefused) {
    // A package is on the server, so the failure can only come from the stamp.
    PutOnServer(PackedNew());
    std::string failure;
    EXPECT_FALSE(Run("next Tuesday", failure));
    EXPECT_EQ(failure, "Compare new file[" + Local +
                           "] failed. The server's stamp is not a date: 'next Tuesday'");
    ExpectOldInPlace();
    EXPECT_NE(AlertLog().find("] " + failure), std::string::npos);
}

// Each folder lacks a different function; the text names the failed step and the function, except
// a missing comparison, which has no step prefix.
TEST_F(Upgrade, MissingLibraryOrFunctions) {
    PutOnServer(PackedNew());
    struct Case {
        std::string LibraryPath;
        std::string Failure;
    } cases[] = {
        {Dir.File("nowhere"), "function KtDownLoad.CompareFileToDown not found!"},
        {KTD_NO_DOWNLOAD_DIR,
         "DownLoad new file[" + Local + "] failed. function KtDownLoad.KTDownLoadFile not found!"},
        {KTD_NO_UNZIP_DIR,
         "Unzip new file[" + Local + "] failed. function KtDownLoad.UnZipFilesOrDir not found!"},
    };
    for (const Case& c : cases) {
        // Overrides the fixture's library path for this case only.
        EnvGuard path("ORVANE_LIBRARY_PATH", c.LibraryPath);
        std::string failure;
        EXPECT_FALSE(Run("2026/06/02 08:00:00", failure));
        EXPECT_EQ(failure, c.Failure);
        ExpectOldInPlace();
        EXPECT_NE(AlertLog().find("] " + c.Failure), std::string::npos) << c.Failure;
    }
}

TEST_F(Upgrade, AFileOnANetworkShareIsNotReplaced) {
    std::string failure;
    // A path starting with two backslashes is refused before any download, and the message names
    // only that path.
    EXPECT_FALSE(
        DownloadNewFile("2026/06/02 08:00:00", Server, "\\\\srv\\pkg\\WODB57S.so", false, failure));
    EXPECT_EQ(failure, "Net File can't update![\\\\srv\\pkg\\WODB57S.so]");
}

TEST_F(Upgrade, InteractiveRetryAndAbort) {
    // SetInteraction takes ownership, so a reference is kept before the move to set answers and
    // read the dialogs.
    auto owned = std::make_unique<TRetryResponder>();
    TRetryResponder& user = *owned;
    vcl::SetInteraction(std::move(owned));
    // The first download fails; the package arrives while the user reads the message, and
    // Retry fetches it.
    user.Answers = {vcl::mrRetry};
    // Writes the package while the first dialog is open, so the Retry that follows finds it.
    user.OnDialog = [&] { PutOnServer(PackedNew()); };
    std::string failure;
    EXPECT_TRUE(Run("2026/06/02 08:00:00", failure, true)) << failure;
    EXPECT_EQ(ReadFile(Local), NewLibrary);
    ASSERT_EQ(user.Dialogs.size(), 1u);
    const vcl::TDialogRequest& asked = user.Dialogs[0];
    EXPECT_EQ(asked.Type, vcl::TMsgDlgType::mtError);
    EXPECT_EQ(asked.Text.rfind("DownLoad new file[" + Local + "] failed. " + Server +
                                   "wodb57s.so.zip: No such file",
                               0),
              0u)
        << asked.Text;
    // Abort comes first, then Retry.
    ASSERT_EQ(asked.Buttons.size(), 2u);
    EXPECT_EQ(asked.Buttons[0].Name, "Abort");
    EXPECT_EQ(asked.Buttons[1].Name, "Retry");

    // A damaged package: Retry fetches and unpacks again, Abort gives up with the text.
    WriteFile(Local, kOldLibrary);
    SetFileTime(Local, LocalTime(2026, 6, 1, 12, 0, 0));
    // Not a zip, so every unpack fails: Retry repeats fetch and unpack, giving a second dialog,
    // and Abort then ends the run with false.
    PutOnServer("not a zip");
    user.Dialogs.clear();
    user.OnDialog = nullptr;
    user.Answers = {vcl::mrRetry, vcl::mrAbort};
    EXPECT_FALSE(Run("2026/06/02 08:00:00", failure, true));
    ASSERT_EQ(user.Dialogs.size(), 2u);
    // The last dialog shows the same text that is returned.
    EXPECT_EQ(user.Dialogs[1].Text, failure);
    EXPECT_EQ(failure.rfind("Unzip new file[" + Local + "] failed. ", 0), 0u) << failure;
    ExpectOldInPlace();
    // Removes the responder so later tests do not use it.
    vcl::SetInteraction(nullptr);
}

// The demo installation turns the upgrade on and holds the packed copy the check installs.
TEST(DemoUpgrade, ThePackedLibraryIsInstalledByTheCheck) {
    TempDir dir;
    EnvGuard library("ORVANE_LIBRARY_PATH", std::string(KTDOWNLOAD_DIR));
    EnvGuard temp("TMPDIR", dir.Path());
    demo::TDemoOptions options;
    options.Upgrade = true;
    options.PackedLibraries = {KTD_TEST_LIB};
    // The upgrade switch on and the test library packed into the installation.
    const demo::TDemoLayout layout = demo::CreateDemoInstallation(dir.File("inst"), options);
    // The installation's own registry, set only once the layout names its file.
    EnvGuard registry("ORVANE_REGISTRY", layout.RegistryFile);
    // The packed copy sits in S_PKG under the library's lowercased name plus ".zip".
    ASSERT_EQ(layout.Packed, std::vector<std::string>{layout.Root + "S_PKG/ktdtestlib.so.zip"});
    EXPECT_TRUE(UpgradeAllowed());

    // The work center's answer for the server's copy: the packed copy's time.
    const time_t packedTime = time_t(win::FileAge(layout.Packed[0]));
    std::tm tm{};
    localtime_r(&packedTime, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &tm);
    const std::string local = layout.Root + "S_PKG/KtdTestLib.so";
    std::string failure;
    // Path names the local file itself, so the folder searched is the installation's S_PKG, where
    // the packed copy sits.
    ASSERT_TRUE(UpdateFileFromServer("<Modify>" + std::string(stamp) + "</Modify><Path>" + local +
                                         "</Path>",
                                     local, false, failure))
        << failure;
    EXPECT_EQ(ReadFile(local), ReadFile(KTD_TEST_LIB));
    EXPECT_EQ(win::GetFileVersion(local), "2.0.0.0");

    // Laid out again from the same library: the packed copy keeps its stamp.
    SetFileTime(layout.Packed[0], packedTime - 3600);
    demo::CreateDemoInstallation(dir.File("inst"), options);
    EXPECT_EQ(win::FileAge(layout.Packed[0]), int64_t(packedTime - 3600));
    // A library built again is packed again.
    const std::string rebuilt = dir.File("Lib.so"), packed = dir.File("lib.so.zip");
    WriteFile(rebuilt, ReadFile(KTD_TEST_LIB));
    // The source and its zip share one time, then the source is made an hour newer: packing again
    // must replace the zip, which then has a time after the source's.
    SetFileTime(rebuilt, 1000000000);
    demo::PackFile(rebuilt, packed);
    SetFileTime(packed, 1000000000);
    SetFileTime(rebuilt, 1000003600);
    demo::PackFile(rebuilt, packed);
    EXPECT_GT(win::FileAge(packed), int64_t(1000003600));
    // A missing source throws EInOutError.
    EXPECT_THROW(demo::PackFile(dir.File("missing.so"), dir.File("x.zip")), rtl::EInOutError);
}

} // namespace
