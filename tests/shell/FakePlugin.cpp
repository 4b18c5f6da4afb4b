// A job plug-in for the shell's tests: the controller protocol over a small Qt form (an edit
// "ed01", buttons "btnOk", "btnCancel" and "btnLookup") or, without a Qt application, over the
// model alone. OK asks for confirmation, submits and closes with run state 1 and the job number
// "J-" + the edit's text; Cancel closes with run state 2; an empty edit is refused with a
// warning. Run parameters with named values fill the controls and, in modes above 0, press OK.
#include "plugin/DLLFunc.h"

#include "platform/ole/Variant.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

class TFakeController;

// The plug-in's widget. Its three buttons and its close box all call into the owning controller,
// which decides the run state.
class TFakeForm : public QWidget {
public:
    explicit TFakeForm(TFakeController& owner);
    QLineEdit* Edit;
    TFakeController& Owner;

protected:
    void closeEvent(QCloseEvent* e) override;
};

// Runs the controller protocol either over a TFakeForm or, when there is no QApplication, over
// FText alone. FHasForm marks the form as open in both cases, while FForm is set only when a
// widget exists.
class TFakeController : public TDLLBaseController {
public:
    ~TFakeController() override { FreeForm(); }
    void GetVersion(std::u16string& v) override {
        // A version is given only while a form is open. Otherwise v keeps whatever it held before
        // the call.
        if (FHasForm) v = u"870401-0.00.00";
    }
    // -1 and 0 are the OLE-style true and false. In model-only mode FForm is null, so the answer
    // is 0.
    int32_t GetVisible() override { return FForm && FForm->isVisible() ? -1 : 0; }
    void SetVisible(int16_t value) override {
        if (!FHasForm) return;
        // The flag is remembered and the host is notified even without a widget, so each call made
        // while a form is open sends a shown or hidden notification.
        FVisible = value != 0;
        if (FForm) FForm->setVisible(FVisible);
        Notify(FVisible ? ncFormShown : ncFormHidden);
    }
    uintptr_t GetHandle() override { return FHasForm ? 1 : 0; }
    // The first call opens the form and resets the text, run state and result; later calls reuse
    // it. The form stays open even when the parameters that follow are refused.
    int32_t Execute(const ole::Variant& params) override {
        if (!FHasForm) {
            FHasForm = true;
            FText.clear();
            FState = rsNothing;
            FResult = ole::Variant();
            // Only a QApplication can own widgets. Under a plain QCoreApplication, or with no
            // application at all, the form is just the model.
            if (qobject_cast<QApplication*>(QCoreApplication::instance()))
                FForm = new TFakeForm(*this);
            FormCreated();
        }
        // params must be an array whose first dimension reaches index 4, which means at least five
        // elements. params[0] is the user that GetFormInfo reports later.
        if (!ole::VarIsArray(params) || ole::VarArrayHighBound(params, 1) < 4) return -1;
        FUser = ole::VarToStr(params[0]);
        // A user named RAISE makes Execute throw after the form is already open, so tests can see
        // a failed initialisation.
        if (FUser == "RAISE") throw std::runtime_error("the form's initialisation failed");
        return 0;
    }
    // p[1] is read as r. r[0] is the run mode and r[1][1] holds the named values: named[0][i][1]
    // names a control and named[1][i] is its value. Names are applied in order. The first name
    // other than ed01 returns -1, and the values set before it stay set.
    int32_t SetRunParams(const ole::Variant& p) override {
        if (!FHasForm || !ole::VarIsArray(p)) return -1;
        try {
            const ole::Variant r = p[1];
            const int mode = r[0].AsInteger();
            const ole::Variant named = r[1][1];
            for (int i = 0; i <= ole::VarArrayHighBound(named[0], 1); ++i)
                if (ole::VarToStr(named[0][i][1]) == "ed01")
                    SetText(ole::VarToStr(named[1][i]));
                else
                    return -1;
            // Modes above 0 submit without the confirmation question, but an empty text still
            // stops at the warning. Any exception thrown by a malformed variant becomes -1.
            if (mode > 0) Submit(false);
        } catch (const std::exception&) {
            return -1;
        }
        return 0;
    }
    int32_t Command(int32_t code, int32_t, const ole::Variant& value) override {
        // Code 5 wraps the value as the second element of [false, value], which is the shape
        // SetRunParams reads as p[1]. Every other code answers -1.
        return code == 5 ? SetRunParams(ole::VarArrayOf({false, value})) : -1;
    }
    // Answers 2 without showing anything.
    void ShowModal(ole::Variant& result) override { result = 2; }
    void FreeForm() override {
        if (!FHasForm) return;
        // Unlike Close, this deletes the widget at once. If the widget is already gone, the
        // QPointer is null and the delete does nothing.
        delete FForm.data();
        Destroyed();
    }
    int32_t GetFormInfo(ole::Variant& info) override {
        if (!FHasForm) return -1;
        // The fields are the user passed to Execute, an empty string, the program code, and the
        // text that also follows the code in the window title.
        info = ole::VarArrayOf({FUser, "", "SHT01", "测试作业"});
        return 0;
    }
    bool FormFreed() override { return !FHasForm; }

    // FText is kept as the model's copy, so the model-only mode and the widget hold the same text.
    void SetText(const std::string& t) {
        FText = t;
        if (FForm) FForm->Edit->setText(QString::fromStdString(t));
    }
    // OK: refused without a customer; asks first when a person is there.
    void Submit(bool ask) {
        // While a widget exists, the edit is the source of the text; without one, FText comes from
        // SetText.
        if (FForm) FText = FForm->Edit->text().toStdString();
        if (FText.empty()) {
            if (FForm) QMessageBox::warning(FForm, "SHT01", QString::fromUtf8("客户不可空白"));
            return;
        }
        // ask is true only when the OK button is pressed. Any answer but Yes leaves the form open
        // and the state unchanged.
        if (ask && QMessageBox::question(
                       FForm, "SHT01",
                       QString::fromUtf8("提交 %1 ?").arg(QString::fromStdString(FText))) !=
                       QMessageBox::Yes)
            return;
        // For example, the text C0005X gives run state rsSubmitted and result J-C0005X.
        FState = rsSubmitted;
        FResult = "J-" + FText;
        Close();
    }
    void Cancel() {
        FState = rsCancelled;
        Close();
    }
    // Closing frees the form later, as a posted release does.
    void Close() {
        // With no widget there is nothing to release, so the outcome is published only when
        // FreeForm calls Destroyed.
        if (!FForm) return;
        FForm->hide();
        // Using FForm as the context drops this callback if the widget is deleted first, for
        // example by FreeForm. FForm is cleared before deleteLater so that FreeForm cannot delete
        // the same widget again.
        QTimer::singleShot(0, FForm, [this] {
            TFakeForm* form = FForm;
            FForm = nullptr;
            form->deleteLater();
            Destroyed();
        });
    }
    void Lookup() {
        // A modal picker parented to the form. Pressing OK or activating a row takes the current
        // row, and only the code before the first space goes into the edit: "C0002 南方贸易" gives
        // C0002.
        QDialog d(FForm);
        d.setWindowTitle(QString::fromUtf8("客户查询"));
        auto* list = new QListWidget(&d);
        list->setObjectName("list");
        list->addItems({"C0001 华东电子", "C0002 南方贸易", "C0003 北方机电"});
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
        QObject::connect(list, &QListWidget::itemActivated, &d, &QDialog::accept);
        auto* l = new QVBoxLayout(&d);
        l->addWidget(list);
        l->addWidget(buttons);
        if (d.exec() == QDialog::Accepted && list->currentItem())
            SetText(list->currentItem()->text().section(' ', 0, 0).toStdString());
    }

private:
    // RunState and RunResult are filled before ncFormDestroyed goes out, so they already hold the
    // outcome when the notification arrives. Clearing FHasForm makes FreeForm and later calls
    // treat the form as closed.
    void Destroyed() {
        FHasForm = false;
        RunState = FState;
        RunResult = FResult;
        Notify(ncFormDestroyed);
    }
    friend class TFakeForm;
    // Turns null by itself when the widget is deleted, whether by deleteLater or by FreeForm.
    QPointer<TFakeForm> FForm;
    bool FHasForm = false, FVisible = false;
    std::string FText, FUser;
    int32_t FState = rsNothing;
    ole::Variant FResult;
};

TFakeForm::TFakeForm(TFakeController& owner) : Owner(owner) {
    setObjectName("frmSHT01");
    setWindowTitle(QString::fromUtf8("SHT01 测试作业"));
    Edit = new QLineEdit(this);
    Edit->setObjectName("ed01");
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("btnOk");
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("btnCancel");
    auto* lookup = new QPushButton("...", this);
    lookup->setObjectName("btnLookup");
    QObject::connect(ok, &QPushButton::clicked, this, [this] { Owner.Submit(true); });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { Owner.Cancel(); });
    QObject::connect(lookup, &QPushButton::clicked, this, [this] { Owner.Lookup(); });
    auto* row = new QHBoxLayout;
    row->addWidget(Edit);
    row->addWidget(lookup);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(ok);
    layout->addWidget(cancel);
}

void TFakeForm::closeEvent(QCloseEvent* e) {
    // Ignoring the event stops Qt from closing the widget. Cancel then hides it and schedules the
    // release with run state 2.
    e->ignore();
    Owner.Cancel();
}

// Runs when the library is loaded and sets DLLControllerClass, the factory that makes a
// TFakeController for the host.
const bool registered = [] {
    DLLControllerClass = [] { return static_cast<TDLLBaseController*>(new TFakeController); };
    return true;
}();

} // namespace
