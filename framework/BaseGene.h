// The condition form every job form derives from: the job's condition page and the system page,
// the panel of saved condition schemes, the identity of the run received from the shell, the
// services of the work center and the connection to the application server, the condition data
// a run sends, the keyboard rules shared by all job forms, and the date and required fields.
//
// The members the plug-in controller relies on (FWorkCenter, FVersion, FUserID, FCompanyID,
// FProgramID, FProgramName, FRunState, FRunResult, SetModuleFile, InitializeForm,
// ApplyRunParams and the platform form's own members) are a fixed contract: keep them stable.
#pragma once

#include "BaseGene.form.h"

#include "framework/KTForm.h"

#include "platform/ole/Variant.h"
#include "platform/vcl/Controls.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rtl {
class TStringList;
}
namespace vcl {
class TControl;
class TWinControl;
} // namespace vcl
namespace db {
class TField;
}
namespace midas {
class TSocketConnection;
class TSimpleObjectBroker;
} // namespace midas

// The check that the job's server library is current before it runs in this process: given
// the work center's file information for it, the local file, whether the user may be asked,
// true when the file may be used (a newer copy may be fetched first), else false with the
// reason. It is the download service's file update, plugged in by whoever links that service
// (the plug-in); unset, a file that exists may be used.
using TNewFileCheck = bool (*)(const std::string& FileInfo, const std::string& LocalFile,
                               bool Interactive, std::string& Failure);
void SetNewFileCheck(TNewFileCheck check);
TNewFileCheck NewFileCheck();

class TfrmBaseGene : public TKTForm {
    RTL_DECLARE_CLASS(TfrmBaseGene, TKTForm)
    ORVANE_FORM_COMPONENTS(TfrmBaseGene)
public:
    explicit TfrmBaseGene(vcl::TComponent* owner);
    ~TfrmBaseGene() override;
    void BeforeDestruction() override;

    // ---- the controller's contract ----
    ole::Variant FWorkCenter;
    std::string FVersion;
    std::string FUserID;
    std::string FCompanyID;
    std::string FProgramID;
    std::string FProgramName;
    int FRunState = 0;
    ole::Variant FRunResult;

    void SetModuleFile(const std::string& Path);
    bool IsLibraryModule() const;
    void ApplyRunParams(const ole::Variant& P);

    // ---- virtual operations, in slot order ----
    virtual void SetupSystemPage();
    virtual bool BuildConditionData();
    virtual void InitProgramInfo();
    virtual void SelectPhrase(vcl::TWinControl* Control);
    virtual void SetRequiredFields(const std::string& List);
    virtual bool RunServerLocally(const ole::Variant& JobNo, const std::string& ProgramID,
                                  const ole::Variant& SubJobNo, int One, const ole::Variant& Values,
                                  const std::string& CompanyDB, const std::string& ProgramKind,
                                  const std::string& ServerClass, const std::string& UserID,
                                  const std::string& CompanyID, const ole::Variant& Spare);
    virtual void LocalizeDataSets();
    virtual void ConnectServices();
    virtual bool InitializeForm(const ole::Variant& Params);
    virtual void SpareHook1();
    virtual bool FillOptionValues(ole::Variant& Values, int Base);
    virtual bool ApplyHostValues(const ole::Variant& Values);
    virtual void SpareHook2();
    virtual bool FillEnvironment(ole::Variant& Env);
    virtual bool FillOptionTexts(ole::Variant& Texts, int Base);
    virtual void UserPowerRead();
    virtual void F2Lookup(const std::string& Table, const std::string& Kind, ole::Variant& Result,
                          bool MultiSelect, const std::string& Text, const ole::Variant& Params);
    virtual void ServerConnected(midas::TSocketConnection* Connection);
    virtual bool SaveScheme(const std::string& Controls, const std::string& Name, bool Overwrite);
    virtual bool LoadScheme(const std::string& Controls, const std::string& Values);
    virtual bool RefreshSchemeList();
    virtual bool SchemeOpened();
    virtual bool HostRun(int Mode);
    virtual void BeforeLoadValue(vcl::TComponent* Component, std::string& Value);
    virtual void AfterLoadValue(vcl::TComponent* Component, const std::string& Value);

    // ---- dynamic operations ----
    virtual void F2KeyPressed(uint16_t Key, vcl::TWinControl* Control);
    virtual void CreateServiceObjects();
    virtual void CreateLookupService();

    // ---- handlers bound by the form file ----
    virtual void FormCreate(rtl::TObject* Sender) override;
    virtual void FormShow(rtl::TObject* Sender) override;
    void FormClose(rtl::TObject* Sender, vcl::TCloseAction& Action);
    void FormKeyDown(rtl::TObject* Sender, uint16_t& Key, vcl::TShiftState Shift);
    void FormKeyPress(rtl::TObject* Sender, char32_t& Key);
    void pgOptionChanging(rtl::TObject* Sender, bool& AllowChange);
    void pgOptionChange(rtl::TObject* Sender);
    void tsOption2Show(rtl::TObject* Sender);
    void btnCancelClick(rtl::TObject* Sender);
    void N7Click(rtl::TObject* Sender);
    void N8Click(rtl::TObject* Sender);
    void N9Click(rtl::TObject* Sender);
    void N10Click(rtl::TObject* Sender);
    void ToolButton1Click(rtl::TObject* Sender);
    void lstConditionDblClick(rtl::TObject* Sender);
    // Invoked by name from ToolButton1.
    void ViewIconExecute(rtl::TObject* Sender);
    void ViewSmallIconExecute(rtl::TObject* Sender);
    void ViewListExecute(rtl::TObject* Sender);
    void ViewReportExecute(rtl::TObject* Sender);

    // ---- published events ----
    const rtl::TNotifyEvent& OnDateFieldEnter() const { return FOnDateFieldEnter; }
    void SetOnDateFieldEnter(const rtl::TNotifyEvent& h) { FOnDateFieldEnter = h; }
    const rtl::TNotifyEvent& OnDateFieldExit() const { return FOnDateFieldExit; }
    void SetOnDateFieldExit(const rtl::TNotifyEvent& h) { FOnDateFieldExit = h; }
    const rtl::TNotifyEvent& OnRequiredExit() const { return FOnRequiredExit; }
    void SetOnRequiredExit(const rtl::TNotifyEvent& h) { FOnRequiredExit = h; }
    bool WantLog() const { return FWantLog; }
    void SetWantLog(bool v) { FWantLog = v; }

    // ---- identity and counts ----
    void SetProgramID(const std::string& ID);
    void SetOptionCount(int N);
    void SetCaptionTitle(const std::string& Title);
    void ReadUserPower(const ole::Variant& Power);
    bool CheckNamedValues(const ole::Variant& Values);
    bool IsPageEndControl(vcl::TControl* Control) const;

    // ---- services and messages ----
    bool ConnectMainMidas(midas::TSocketConnection* Connection, midas::TSimpleObjectBroker* Broker);
    bool ConnectAppServer();
    void GetSysParam(const std::string& Name, std::string& Value);
    void GetMessageText(const std::string& Type, const std::string& ID, std::string& Text);
    void ShowCodeMessage(const std::string& Code);
    void AddErrorText(const std::string& Text);
    int ShowMessageByCode(const std::string& Type, const std::string& ID,
                          vcl::TMsgDlgButtons Buttons, int ArgHigh,
                          const std::vector<ole::Variant>& Args);
    int ShowMessageDialog(const std::string& Text, vcl::TMsgDlgType DlgType,
                          vcl::TMsgDlgButtons Buttons);
    void CallServer(const std::string& Name, const ole::Variant& Params, ole::Variant& Result);
    bool QueryTable(const std::string& Table, const std::string& Kind, bool Query,
                    ole::Variant& Result, const ole::Variant& Params);
    bool CheckCodeValue(const std::string& Table, const std::string& Kind, const std::string& Type,
                        int Index, ole::Variant& Result, const ole::Variant& Params);
    void PickDate(const std::string& Text, std::string& Result);
    bool ShowHelp();
    void ToDisplayText(const ole::Variant& Value, ole::Variant& Out);
    void FromServerText(const ole::Variant& Value, ole::Variant& Out);

    // ---- dates and required fields ----
    int DateType();
    std::string DateSeparator();
    std::string DateEditMask();
    std::string DateBlankText();
    void DisplayToDbDate(const std::string& Text, std::string& Result);
    bool CheckDateField(vcl::TWinControl* Control, bool Setup);
    void SetDateFields(const std::string& List);
    void HookDateFields(const std::string& List);
    void UnhookDateFields(const std::string& List);
    void RunFieldEvent(vcl::TControl* Control, const std::string& EventName);
    void RunExitOf(vcl::TControl* Control, const std::string& EventName);
    void GetEventHandler(vcl::TComponent* Component, const std::string& EventName,
                         rtl::TMethod& Method);
    bool CheckRequired(const std::string& List);
    void SaveColors(vcl::TWinControl* Parent);
    void RestoreColors(vcl::TWinControl* Parent);

    // The form's own handlers of the three published events.
    void DateFieldEnter(rtl::TObject* Sender);
    void DateFieldExit(rtl::TObject* Sender);
    void RequiredExit(rtl::TObject* Sender);

    void WndProc(vcl::TMessage& Message) override;
    // Moving or resizing the form repaints the shell's window behind it.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    // ---- state (descendants read most of it) ----
    std::string FModuleFile;
    std::string FCompanyDB;
    uintptr_t FParentWnd = 0;
    ole::Variant FHostObject;
    std::string FCompanyName;
    std::string FServerClass;
    std::string FTitle;
    std::string FProgramKind;
    int FEnvCount = 0;
    int FOptionCount = 0;
    int FSysOptionCount = 1;
    ole::Variant FConditionData;
    uint8_t FServiceFlags = 0;
    int FVersionType = 0;
    int FProductID = 0;
    ole::Variant FRunParams;
    bool FNamedValues = true;
    bool FAutoRun = false;
    bool FInteractive = true;
    bool FSysPageReady = false;
    std::vector<vcl::TControl*> FPageEndControls;
    std::string FSchemeControls;
    bool FOptionTextsDone = false;
    std::unique_ptr<rtl::TStringList> FDateEnvList;

    std::string FPowerText;
    bool FPowerFlag1 = false, FPowerFlag2 = false;
    std::string FPowerPart4, FPowerPart5, FPowerPart6;
    std::string FPowerInfo2, FPowerInfo3;
    bool FPowerChar7 = false, FPowerChar8 = false;
    std::string FBaseLimited;

    // Services and connection.
    ole::Variant FCounter;
    ole::Variant FValidator;
    ole::Variant FF2Window;
    ole::Variant FAppServer;
    bool FLocalServer = false;
    std::unique_ptr<rtl::TStringList> FSysParams;
    std::string FMsgCodes;
    std::string FMsgText;

    // Date and required fields; handler stores keep the first entry of a name.
    using THandlerStore = std::vector<std::pair<std::string, rtl::TMethod>>;
    std::string FDateFields;
    std::string FRequiredFields;
    std::unique_ptr<rtl::TStringList> FSavedColors;
    THandlerStore FDateHandlers;
    THandlerStore FButtonHandlers;
    bool FCheckFailed = false;
    bool FPageChanging = false;
    vcl::TWinControl* FLastFocused = nullptr;
    int FDateType = 1;
    std::string FDateSep = "/";

protected:
    rtl::TNotifyEvent FOnDateFieldEnter;
    rtl::TNotifyEvent FOnDateFieldExit;
    rtl::TNotifyEvent FOnRequiredExit;

    void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

private:
    static void DeclarePublished(rtl::TClassBuilder<TfrmBaseGene>& c);
    void SetViewStyle(int Index);
    void SelectNextPage(bool Forward);
    void FocusFirstOfPage();
    bool EnterKey(vcl::TWinControl* Control);
    bool RaisedCheck(const std::string& Code);
    void WMF2Request(vcl::TMessage& Message);
    void ActiveControlChanged(rtl::TObject* Sender);
    void RepaintParent();
    void PostClose();
    void ShowModuleProperties();
    bool CheckFilled(const ole::Variant& Array, int Count, const char* TextName,
                     const char* Default);
    void FieldGetText(db::TField* Sender, std::string& Text, bool DisplayText);
    void FieldSetText(db::TField* Sender, const std::string& Text);
    bool PanelEmpty(vcl::TComponent* Component);
    bool ControlBlank(vcl::TComponent* Component);
    void PaintRequired(vcl::TComponent* Component, int Part);
    void FocusRequired(vcl::TWinControl* Control);
    const rtl::TMethod* SavedHandler(const THandlerStore& Store, const std::string& Key) const;
    bool FWantLog = false;
    bool FInitialised = false;
};
