// orvane: the desktop shell. docs/shell.md describes its modes and the script language.
//
//   orvane                                  log in and work in the main window (needs a display)
//   orvane --script <file> [--window]       runs a script, offscreen unless --window
//   orvane run <program> --user U --company C [--set control=value]... [--mode N]
//                                           an unattended run; the password comes from
//                                           $ORVANE_PASSWORD (or --password)
#include "suite/shell/ProgramHost.h"
#include "suite/shell/Script.h"
#include "suite/shell/ScriptRunner.h"
#include "suite/shell/ShellCore.h"
#include "suite/shell/ShellWindows.h"

#include "platform/db/ADODB.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/qt/QtViews.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

// Codes below this are the form's run states, returned as the process exit code.
constexpr int kExitFailed = 3; // the shell could not do the run (log-in, plug-in, form)
constexpr int kExitUsage = 64;

// Prints to stderr and answers kExitUsage; --help discards that and exits with 0.
int Usage() {
    std::fprintf(
        stderr,
        "usage: orvane                                   the shell's window (needs a display)\n"
        "       orvane --script <file> [--window]        runs a script (docs/shell.md)\n"
        "       orvane run <program> --user <user> --company <company>\n"
        "                  [--set <control>=<value>]... [--mode <n>] [--password <p>]\n"
        "                                                an unattended run; exits with the run\n"
        "                                                state (1 submitted, 2 cancelled, 0 "
        "nothing\n"
        "                                                submitted in mode 0), 3 when it could "
        "not\n"
        "                                                run or an automatic run submitted "
        "nothing\n");
    return kExitUsage;
}

bool HasDisplay() {
    const char* qpa = std::getenv("QT_QPA_PLATFORM");
    // Any non-empty QT_QPA_PLATFORM counts as a display, so an explicit offscreen choice passes
    // this check.
    if (qpa && *qpa) return true; // the caller chose the platform (offscreen, xcb, ...)
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

int NoDisplay() {
    std::fprintf(stderr,
                 "orvane: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so "
                 "the shell's window cannot open.\n"
                 "  Unattended run:  orvane run <program> --user <user> --company <company> "
                 "[--set <control>=<value>]... [--mode <n>]\n"
                 "  Scripted run:    orvane --script <file>   (runs offscreen; docs/shell.md)\n");
    // Exit code 2 means the window could not open for lack of a display.
    return 2;
}

shell::TInstallation Installation() {
    shell::TInstallation inst = shell::ReadInstallation();
    // A problem is reported but does not stop the caller, which carries on with whatever was read.
    if (!inst.Problem.empty()) std::fprintf(stderr, "orvane: %s\n", inst.Problem.c_str());
    return inst;
}

int RunUnattended(int argc, char** argv) {
    // argv[2] is the program id; options start at index 3, each followed by its value.
    if (argc < 3) return Usage();
    const std::string program = argv[2];
    std::string user, company;
    const char* envPassword = std::getenv("ORVANE_PASSWORD");
    std::string password = envPassword ? envPassword : "";
    // havePassword records presence rather than content, so an empty ORVANE_PASSWORD still counts
    // as given; --password overrides it.
    bool havePassword = envPassword != nullptr;
    // Without --mode the run uses mode 1.
    int mode = 1;
    std::vector<std::pair<std::string, std::string>> values;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        // Every option takes a value; a final option without one is a usage error.
        if (i + 1 >= argc) return Usage();
        const std::string v = argv[++i];
        if (a == "--user") {
            user = v;
        } else if (a == "--company") {
            company = v;
        } else if (a == "--password") {
            password = v;
            havePassword = true;
        } else if (a == "--mode") {
            if (!rtl::TryStrToInt(v, mode)) {
                std::fprintf(stderr, "orvane run: --mode wants a number, not '%s'\n", v.c_str());
                return kExitUsage;
            }
        } else if (a == "--set") {
            const size_t eq = v.find('=');
            // A missing "=" or an empty control name is rejected, but an empty value is allowed:
            // "--set Qty=" sets Qty to "".
            if (eq == std::string::npos || eq == 0) {
                std::fprintf(stderr, "orvane run: --set wants <control>=<value>, not '%s'\n",
                             v.c_str());
                return kExitUsage;
            }
            values.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else {
            return Usage();
        }
    }
    if (user.empty() || company.empty()) return Usage();
    if (!havePassword) {
        std::fprintf(stderr,
                     "orvane run: %s's password is needed: set ORVANE_PASSWORD (or give "
                     "--password)\n",
                     user.c_str());
        return kExitUsage;
    }
    try {
        // Everything from here on may throw; any exception ends as kExitFailed with its message.
        const shell::TInstallation inst = Installation();
        auto conn = shell::OpenSystemDatabase(inst.ConnectionString);
        shell::TLogin login(*conn);
        const shell::TLogin::TResult r = login.Check(user, password, company);
        if (r != shell::TLogin::TResult::Ok) {
            std::fprintf(stderr, "orvane run: log-in refused: %s\n", login.Message(r).c_str());
            return kExitFailed;
        }
        const auto modules = shell::InstalledPrograms(*conn, inst.PackageDirs);
        const shell::TProgram* p = shell::FindProgram(modules, program);
        if (!p) {
            std::fprintf(stderr, "orvane run: %s is not installed in the client package folder\n",
                         program.c_str());
            return kExitFailed;
        }
        shell::TProgramHost host(p->Path);
        // The handler captures p, which points into modules; both live until this function
        // returns.
        host.OnNotify = [&](int code) {
            std::fprintf(stderr, "%s: %s\n", p->ID.c_str(), shell::NotifyText(code).c_str());
        };
        std::string why;
        // A missing work center is reported, but the run still goes on.
        host.SetWorkCenter(shell::WorkCenter(why));
        if (!why.empty()) std::fprintf(stderr, "orvane run: no work center: %s\n", why.c_str());
        if (host.Execute(shell::HostParams(login.Session(), 0)) != 0) {
            std::fprintf(stderr, "orvane run: %s refused to start\n", p->ID.c_str());
            return kExitFailed;
        }
        // Parameters that were not accepted are reported here, and counted as a failure below only
        // when nothing was submitted.
        const int applied = host.SetRunParams(shell::RunParams(mode, values));
        if (applied != 0)
            std::fprintf(stderr, "orvane run: %s did not accept the run parameters\n",
                         p->ID.c_str());
        // The form closes itself after a run through a posted message that nothing delivers
        // here; freeing it is that close.
        if (!host.FormFreed()) host.FreeForm();
        const int state = host.RunState();
        std::printf("%s: %s%s\n", p->ID.c_str(), shell::RunStateText(state).c_str(),
                    host.RunResult().empty() ? "" : (", job " + host.RunResult()).c_str());
        // An automatic run that submitted nothing did not happen: that is a failure, not the
        // success an exit code of 0 would report.
        if (state == rsNothing && (applied != 0 || mode != 0)) {
            std::fprintf(stderr,
                         "orvane run: %s submitted nothing (see the form's messages above)\n",
                         p->ID.c_str());
            return kExitFailed;
        }
        // Otherwise the run state itself is the exit code.
        return state;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvane run: %s\n", e.what());
        return kExitFailed;
    }
}

int RunScriptFile(int argc, char** argv) {
    std::string file;
    bool window = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--script" && i + 1 < argc)
            file = argv[++i];
        else if (a == "--window")
            window = true;
        else
            return Usage();
    }
    if (file.empty()) return Usage();
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "orvane: cannot read the script %s\n", file.c_str());
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<shell::TScriptLine> lines;
    try {
        // The script is parsed before any Qt setup, so a syntax error is reported as file:line:
        // reason without starting the application.
        lines = shell::ParseScript(text.str());
    } catch (const shell::EScriptError& e) {
        std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), e.Line(), e.Reason().c_str());
        return 1;
    }
    if (window && !HasDisplay()) return NoDisplay();
    if (!window) {
        // This must happen before QApplication is constructed, because Qt chooses its platform
        // then.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // What the offscreen platform cannot do (raise a window, size hints) is no news here.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
            // Drops debug output and the offscreen platform's known warnings; every other message
            // still reaches stderr.
            if (type == QtDebugMsg || m.contains("does not support") ||
                m.contains("XDG_RUNTIME_DIR"))
                return;
            std::fprintf(stderr, "%s\n", m.toLocal8Bit().constData());
        });
    }
    // Qt sees only the program name, so the script options never reach its argument parsing; qargc
    // and qargv stay alive as long as app, as QApplication requires.
    int qargc = 1;
    char* qargv[] = {argv[0], nullptr};
    QApplication app(qargc, qargv);
    // The work center's pickers are forms of the shell's own platform: they get windows too.
    vcl::qt::InstallQtViews();
    shell::TScriptOptions options;
    options.Name = file;
    // The script runs even when the installation reported a problem; that problem has already been
    // printed.
    return shell::RunScript(lines, Installation(), options, std::cout, std::cerr);
}

int RunWindow(int argc, char** argv) {
    if (!HasDisplay()) return NoDisplay();
    QApplication app(argc, argv);
    vcl::qt::InstallQtViews();
    try {
        shell::TInstallation inst = Installation();
        auto conn = shell::OpenSystemDatabase(inst.ConnectionString);
        shell::TLogin login(*conn);
        shell::TLoginDialog dialog(login);
        // A cancelled dialog exits with 0, but a dialog that ended because the log-in locked exits
        // with kExitFailed.
        if (dialog.exec() != QDialog::Accepted) return login.IsLocked() ? kExitFailed : 0;
        // The main window takes over the connection and the session of the successful log-in.
        shell::TMainWindow main(inst, std::move(conn), login.Session());
        main.show();
        return app.exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, "Orvane", QString::fromUtf8(e.what()));
        std::fprintf(stderr, "orvane: %s\n", e.what());
        return kExitFailed;
    }
}

} // namespace

int main(int argc, char** argv) {
    // With no arguments the shell opens its window; any unknown first argument prints the usage.
    if (argc >= 2) {
        const std::string a = argv[1];
        if (a == "-h" || a == "--help") return Usage(), 0;
        if (a == "run") return RunUnattended(argc, argv);
        if (a == "--script" || a == "--window") return RunScriptFile(argc, argv);
        return Usage();
    }
    return RunWindow(argc, argv);
}
