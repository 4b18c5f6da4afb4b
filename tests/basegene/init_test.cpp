// The condition form's life with the shell: initialisation from the host parameters, the
// connection to the application server (in this process for "127.0.0.1", else a socket), the
// posted closes of the initialisation failures, showing and the caption.
#include "tests/basegene/GeneFixture.h"

#include "platform/midas/SConnect.h"
#include "platform/vcl/Forms.h"
#include "tests/support/ChildProcess.h"

#include <fstream>

#include <gtest/gtest.h>

using namespace genetest;
using ole::Variant;

TEST(BaseGeneInit, InProcessServerIdentityAndSecondCallRefused) {
    FormFixture f;
    TfrmWOT001* form = f.Form;
    EXPECT_EQ(form->FProgramID, "WOT001");
    EXPECT_EQ(form->FServerClass, "WOT001S.Class1");
    EXPECT_EQ(form->FProgramName, "测试作业");
    EXPECT_TRUE(form->WantLog());
    EXPECT_EQ(form->FCompanyName, "示范公司");
    EXPECT_EQ(form->FVersion, "870401-0.00.00");
    EXPECT_EQ(form->FUserID, "alice");
    EXPECT_EQ(form->FCompanyID, "COMP01");
    EXPECT_EQ(form->FHostObject, Variant("host"));
    EXPECT_EQ(form->FOptionCount, 3); // two of the job's, the print date
    EXPECT_EQ(form->FEnvCount, 9);
    // "127.0.0.1": the report counter was made here; no socket was opened.
    EXPECT_TRUE(form->FLocalServer);
    EXPECT_EQ(form->FAppServer.BaseType(), ole::varDispatch);
    EXPECT_FALSE(form->MainMidas->Connected());
    EXPECT_EQ(form->FMsgCodes, "");
    EXPECT_EQ(f.Center->Validator->Calls.at(0), "CheckValue ADMMB 01 COMP01");

    Variant other = ole::VarArrayOf(
        {Variant("bob"), Variant("COMP02"), Variant("COMP02"), Variant(0), Variant(0)});
    EXPECT_FALSE(form->InitializeForm(other));
    EXPECT_EQ(form->FUserID, "alice");
    EXPECT_EQ(form->FCompanyID, "COMP01");
}

TEST(BaseGeneInit, ShortHostArrayReportsAndClosesButStillTries) {
    FormFixture f(false);
    EXPECT_FALSE(f.Initialise(HostParams(4)));
    // The logged E;000038 stops the connection, which then reports E;000006.
    EXPECT_EQ(f.Form->FMsgCodes.rfind("E;000038; ", 0), 0u);
    EXPECT_NE(f.Form->FMsgCodes.find("E;000006; "), std::string::npos);
    EXPECT_EQ(f.Form->FUserID, "alice");
    EXPECT_FALSE(f.Destroyed);
    vcl::Application().ProcessMessages();
    EXPECT_TRUE(f.Destroyed);
}

TEST(BaseGeneInit, FormNameOfAnotherProgramSkipsTheConnection) {
    FormFixture f(false);
    f.Form->SetName("frmXYZ001");
    EXPECT_TRUE(f.Initialise());
    EXPECT_EQ(f.Form->FMsgCodes, "E;000036; ");
    EXPECT_TRUE(f.Form->FAppServer.IsEmpty());
    vcl::Application().ProcessMessages();
    EXPECT_TRUE(f.Destroyed);
}

TEST(BaseGeneInit, NoServerNameOrUnreachableServerFails) {
    {
        FormFixture f(false);
        f.Form->ServerName = "";
        EXPECT_FALSE(f.Initialise());
        EXPECT_EQ(f.Form->FMsgCodes, "E;000006; ");
    }
    {
        // A port where nothing listens: the socket fails, the form says so and closes.
        FormFixture f(false, "127.0.0.2", 1);
        f.Form->MainMidas->SetConnectTimeout(500);
        EXPECT_FALSE(f.Initialise());
        EXPECT_EQ(f.Form->MainMidas->Address(), "127.0.0.2");
        EXPECT_EQ(f.Form->MainMidas->Port(), 1);
        EXPECT_FALSE(f.Form->FLocalServer);
        EXPECT_NE(f.Form->FMsgCodes.find("E;-1; E;000006; "), std::string::npos);
        ASSERT_FALSE(f.Dialogs.R->Dialogs.empty());
        EXPECT_EQ(f.Dialogs.R->Dialogs.back().Type, vcl::TMsgDlgType::mtError);
        // It stays usable until the close arrives.
        EXPECT_TRUE(f.Form->BuildConditionData());
    }
}

TEST(BaseGeneInit, WorkCenterFailures) {
    {
        FormFixture f(false);
        f.Center->FailProductID = true;
        EXPECT_TRUE(f.Initialise());
        EXPECT_EQ(f.Form->FProductID, 3);
    }
    {
        // Without its version the work center is unusable: logged, refused.
        FormFixture f(false);
        f.Center->FailVersion = true;
        EXPECT_FALSE(f.Initialise());
        EXPECT_NE(f.Form->FMsgText.find("no version"), std::string::npos);
    }
    {
        // No work center at all: every service is missing, nothing raises but the version.
        FormFixture f(false);
        f.Form->FWorkCenter = Variant();
        EXPECT_FALSE(f.Initialise());
        EXPECT_TRUE(f.Form->FCounter.IsEmpty());
        EXPECT_TRUE(f.Form->FValidator.IsEmpty());
    }
}

TEST(BaseGeneInit, CaptionOnShowAndProductFive) {
    FormFixture f(false);
    f.Center->ProductID = 5;
    ASSERT_TRUE(f.Initialise());
    f.Form->Show();
    EXPECT_EQ(f.Form->Caption(), "测试作业-普及版[示范公司]");
    EXPECT_EQ(f.Form->pgOption->ActivePage(), f.Form->tsOption1);
    EXPECT_EQ(f.Form->ActiveControl(), f.Form->edDate);
    f.Form->FProductID = 3;
    f.Form->Show();
    f.Form->Hide();
    f.Form->Show();
    EXPECT_EQ(f.Form->Caption(), "测试作业[示范公司]");
}

TEST(BaseGeneInit, ProgramIdFromTheModuleFileAndOptionCount) {
    FormFixture f(false);
    struct Case {
        const char* File;
        const char* Id;
    } cases[] = {{"/p/WODB57C.so", "WODB57"},
                 {"/p/WODB57C.Dll", "WODB57"},
                 {"/p/WOT1C.so", "WOT1C"},
                 {"/p/WODB57CX", "WODB57"}};
    for (const Case& c : cases) {
        f.Form->FModuleFile = c.File;
        f.Form->InitProgramInfo();
        EXPECT_EQ(f.Form->FProgramID, c.Id) << c.File;
    }
    // A descendant that sets its count after the inherited one gets the system options too.
    f.Form->FSysOptionCount = 2;
    f.Form->FOptionCount = 1;
    f.Form->SetOptionCount(8);
    EXPECT_EQ(f.Form->FOptionCount, 10);
    f.Form->SetOptionCount(8);
    EXPECT_EQ(f.Form->FOptionCount, 8);
}

TEST(BaseGeneInit, EscapeClosesAndTheFormFreesItself) {
    FormFixture f;
    f.Form->Show();
    uint16_t key = vcl::VK_ESCAPE;
    f.Form->edCode->DoKeyDown(key, {});
    vcl::Application().ProcessMessages();
    EXPECT_TRUE(f.Destroyed);
}

// Another address: a socket to the report counter's server. When the server dies, calls through
// the connection fail; the form goes on and closes cleanly over the dead socket.
TEST(BaseGeneInit, SocketServerThatDiesUnderACall) {
    FormFixture f(false, "127.0.0.2", 1);
    const demo::TDemoLayout& layout = f.Inst->Layout();
    std::ofstream(layout.ServerIni, std::ios::app) << "Address=127.0.0.2\r\n";
    auto daemon = std::make_unique<testing_support::TServerProcess>(
        GENE_DAEMON, std::vector<std::string>{"run", "--port", "0"});
    std::string client = testing_support::ReadFile(layout.ClientIni);
    const size_t at = client.find("ServerPort=1");
    ASSERT_NE(at, std::string::npos);
    client.replace(at, 12, "ServerPort=" + std::to_string(daemon->Port()));
    testing_support::WriteFile(layout.ClientIni, client);

    ASSERT_TRUE(f.Initialise()) << f.Form->FMsgText;
    EXPECT_FALSE(f.Form->FLocalServer);
    EXPECT_TRUE(f.Form->MainMidas->Connected());
    EXPECT_EQ(f.Form->FAppServer.Invoke("SQLType"), Variant(1));

    daemon->Kill();
    daemon.reset();
    EXPECT_ANY_THROW(f.Form->FAppServer.Invoke("SQLType"));
    f.Form->ShowCodeMessage("E;000015");
    EXPECT_EQ(f.Form->FMsgCodes, "E;000015; ");
    f.Form->Close();
    vcl::Application().ProcessMessages();
    EXPECT_TRUE(f.Destroyed);
}

// Started as a program rather than as the plug-in: the form makes its own work center and logs
// in as the test user, with the short parameter array that closes it again.
TEST(BaseGeneInit, StandAloneStart) {
    FormFixture f(false);
    auto center = f.Center;
    ole::RegisterComFactory("RanvelWorkCenter.Manager",
                            [center] { return ole::DispatchPtr(center); });
    f.Form->FWorkCenter = Variant();
    f.Form->SetModuleFile(f.Inst->Root() + "WOT001CX");
    ole::UnregisterComFactory("RanvelWorkCenter.Manager");
    EXPECT_FALSE(f.Form->IsLibraryModule());
    EXPECT_EQ(f.Form->FWorkCenter.AsDispatch(), ole::DispatchPtr(center));
    EXPECT_EQ(f.Form->FUserID, "796");
    EXPECT_EQ(f.Form->FProgramID, "WOT001");
    EXPECT_EQ(f.Form->FMsgCodes.rfind("E;000038; ", 0), 0u);
    f.Form->SetCaptionTitle("测试作业");
    EXPECT_EQ(f.Form->Caption(), "测试作业[您现在运行的是Exe版本!][示范公司]");
    vcl::Application().ProcessMessages();
    EXPECT_TRUE(f.Destroyed);
}
