// The log-in dialog: user, password and company; three failures close it.
#include "suite/shell/ShellWindows.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell {

namespace {
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

// Each company item shows its ID and name but stores just the ID as data. UserEdited and TryLogin
// work with that ID.
TLoginDialog::TLoginDialog(TLogin& login, QWidget* parent) : QDialog(parent), FLogin(login) {
    setObjectName("login");
    setWindowTitle(QString::fromUtf8("Orvane 登录 (Log in)"));
    auto* form = new QFormLayout;
    FUser = new QLineEdit(this);
    FUser->setObjectName("user");
    FUser->setMaxLength(20);
    FPassword = new QLineEdit(this);
    FPassword->setObjectName("password");
    FPassword->setEchoMode(QLineEdit::Password);
    FCompany = new QComboBox(this);
    FCompany->setObjectName("company");
    for (const TCompany& c : login.Companies())
        FCompany->addItem(Q(c.ID + "  " + c.Name), Q(c.ID));
    form->addRow(QString::fromUtf8("用户 (&User):"), FUser);
    form->addRow(QString::fromUtf8("密码 (&Password):"), FPassword);
    form->addRow(QString::fromUtf8("公司 (&Company):"), FCompany);
    FMessage = new QLabel(this);
    FMessage->setObjectName("message");
    FMessage->setWordWrap(true);
    FMessage->setStyleSheet("color: #b00000");
    // Reserves two lines of height for the red message.
    FMessage->setMinimumHeight(FMessage->fontMetrics().height() * 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("ok");
    buttons->button(QDialogButtonBox::Ok)->setText(QString::fromUtf8("登录 (&OK)"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("cancel");
    buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("取消 (&Cancel)"));
    // OK does not close the dialog by itself; TryLogin accepts only on a successful check.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { TryLogin(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(FUser, &QLineEdit::editingFinished, this, [this] { UserEdited(); });
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QString::fromUtf8("欢迎使用 Orvane"), this);
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addWidget(FMessage);
    layout->addWidget(buttons);
    setMinimumWidth(380);
}

// Switches to the user's default company when the combo has it. Otherwise the current choice
// stays.
void TLoginDialog::UserEdited() {
    const std::string company = FLogin.DefaultCompany(FUser->text().toStdString());
    const int i = FCompany->findData(Q(company));
    if (i >= 0) FCompany->setCurrentIndex(i);
}

// Any result other than Ok shows its message and clears and refocuses the password for another
// try. Locked also shows a critical box and rejects the dialog.
bool TLoginDialog::TryLogin() {
    const TLogin::TResult r =
        FLogin.Check(FUser->text().toStdString(), FPassword->text().toStdString(),
                     FCompany->currentData().toString().toStdString());
    if (r == TLogin::TResult::Ok) {
        FMessage->clear();
        accept();
        return true;
    }
    FMessage->setText(Q(FLogin.Message(r)));
    FPassword->clear();
    FPassword->setFocus();
    if (r == TLogin::TResult::Locked) {
        QMessageBox::critical(this, windowTitle(), Q(FLogin.Message(r)));
        reject();
    }
    return false;
}

} // namespace shell
