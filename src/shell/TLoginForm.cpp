/*
 * A login dialog that stays on top of other windows and hands a checked session to the main
 * window. On the first show it defers prepare, which reads the database path, opens the database,
 * puts the lot name into three titles, lists the accounts and enables the login button. login asks
 * LoginService to check the typed name, password and path. On success it stores the session and
 * hides. It then either passes the connection to TForm1::startSession, or parks it in the context
 * and lets the password window require a new password. That window's passwordSet starts the main
 * window from the context's connection, and abandoned closes the login.
 */
#include "shell/TLoginForm.h"

#include "common/Prompter.h"
#include "data/AppConfig.h"
#include "data/Db.h"
#include "shell/PasswordChange.h"
#include "shell/ShellContext.h"
#include "shell/TChangePWSForm.h"
#include "shell/TForm1.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int FieldWidth = 280;

// The default file chooser, replaceable through setFileChooser. An empty result counts as
// cancelled and leaves the path box unchanged.
QString chooseWithDialog(QWidget *parent, const QString &directory, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, QStringLiteral("选择套账数据库"), directory, filter);
}

} // namespace

// The login button starts disabled and is enabled only by a successful prepare. The password box
// starts with AppConfig's preset.
TLoginForm::TLoginForm(ShellContext &context, TForm1 &mainWindow, ClockSync &clockSync, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , m_context(context)
    , m_mainWindow(mainWindow)
    , m_service(AppConfig::programDir(), context.clock(), clockSync)
    , m_chooser(chooseWithDialog)
    , m_title(new QLabel(initialTitle(), this))
    , m_account(new QComboBox(this))
    , m_password(new QLineEdit(AppConfig::loginPasswordPreset(), this))
    , m_path(new QLineEdit(initialPathText(), this))
    , m_choose(new QToolButton(this))
    , m_login(new QPushButton(QStringLiteral("登录"), this))
    , m_version(new QLabel(this))
{
    setObjectName(QStringLiteral("TLoginForm"));
    setWindowTitle(QStringLiteral("登录->"));

    m_title->setObjectName(QStringLiteral("titleLabel"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_title->font();
    titleFont.setPointSize(titleFont.pointSize() + 9);
    titleFont.setBold(true);
    m_title->setFont(titleFont);

    m_account->setObjectName(QStringLiteral("accountBox"));
    m_account->setEditable(true);
    // Typed names are never added to the list, so it holds only the accounts read from the
    // database.
    m_account->setInsertPolicy(QComboBox::NoInsert);
    m_account->setMinimumWidth(FieldWidth);
    // The name compared at login is the name typed or picked: no completion may
    // turn "Admin" into "admin", nor "o" into "op1" behind the operator's back.
    m_account->completer()->setCaseSensitivity(Qt::CaseSensitive);
    m_account->completer()->setCompletionMode(QCompleter::PopupCompletion);
    m_password->setObjectName(QStringLiteral("passwordBox"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    m_path->setObjectName(QStringLiteral("databasePathBox"));
    m_choose->setObjectName(QStringLiteral("chooseDatabaseButton"));
    m_choose->setText(QStringLiteral("…"));
    m_choose->setToolTip(QStringLiteral("选择套账数据库"));
    m_login->setObjectName(QStringLiteral("loginButton"));
    m_login->setEnabled(false);
    m_version->setObjectName(QStringLiteral("versionLabel"));
    m_version->setText(QStringLiteral("版本 ") + QCoreApplication::applicationVersion());
    m_version->setEnabled(false);

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(10);
    fields->addWidget(new QLabel(QStringLiteral("姓 名："), this), 0, 0);
    fields->addWidget(m_account, 0, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("密 码："), this), 1, 0);
    fields->addWidget(m_password, 1, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("套 账："), this), 2, 0);
    fields->addWidget(m_path, 2, 1);
    fields->addWidget(m_choose, 2, 2);
    fields->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_version);
    buttons->addStretch(1);
    buttons->addWidget(m_login);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);
    layout->addWidget(m_title);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Tab runs account, password, login, then path and chooser. Focus starts in the password box
    // because prepare preselects the first account.
    setTabOrder(m_account, m_password);
    setTabOrder(m_password, m_login);
    setTabOrder(m_login, m_path);
    setTabOrder(m_path, m_choose);
    m_password->setFocus();

    connect(m_login, &QPushButton::clicked, this, &TLoginForm::login);
    connect(m_password, &QLineEdit::returnPressed, this, &TLoginForm::login);
    connect(m_choose, &QToolButton::clicked, this, &TLoginForm::chooseDatabase);
}

TLoginForm::~TLoginForm() = default;

void TLoginForm::setFileChooser(FileChooser chooser)
{
    m_chooser = std::move(chooser);
}

// Without a password window, a login that must change its password is refused with a note. This
// window is not given the connection; it is reached through the context.
void TLoginForm::setPasswordWindow(TChangePWSForm *window)
{
    m_passwordWindow = window;
    // The main window starts on the login's connection, which the password change used.
    connect(window, &TChangePWSForm::passwordSet, this,
            [this] { m_mainWindow.startSession(m_context.takeDb()); });
    connect(window, &TChangePWSForm::abandoned, this, &QWidget::close);
}

QString TLoginForm::initialTitle()
{
    return QStringLiteral("澜岫停车场收费软件");
}

QString TLoginForm::initialPathText()
{
    return QStringLiteral("请选择一个套账数据库。");
}

QString TLoginForm::databaseFileFilter()
{
    return QStringLiteral("*.fdm");
}

// The flag keeps prepare to one run, even if the window is shown again after login hides it.
void TLoginForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_preparationStarted)
        return;
    m_preparationStarted = true;
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        adjustSize();
        move(screen->availableGeometry().center() - rect().center());
    }
    // After the window has painted: opening the database takes a moment.
    QTimer::singleShot(0, this, &TLoginForm::prepare);
}

// Reached both from prepare's early close and from the password window's abandoned signal, so
// closed covers every way the login ends.
void TLoginForm::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    emit closed();
}

// If the path cannot be read, the login closes. If the database cannot be opened, there is only a
// warning: m_ready stays false and the login button stays disabled.
void TLoginForm::prepare()
{
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    try {
        m_path->setText(m_service.readPathIni());
    } catch (const DbError &error) {
        m_context.prompter().warn(error.message());
        close();
        return;
    }
    try {
        m_service.openDatabase(AppConfig::databasePassword());
        const QString lotName = m_service.lotName();
        m_title->setText(lotName);
        m_context.prompter().setApplicationTitle(lotName);
        m_mainWindow.setWindowTitle(lotName);
        const LoginService::Accounts accounts = m_service.accounts();
        m_account->clear();
        m_account->addItems(accounts.names);
        // With no accounts, index -1 leaves the box empty for a typed name.
        m_account->setCurrentIndex(accounts.names.isEmpty() ? -1 : 0);
        m_ready = true;
        m_login->setEnabled(true);
    } catch (const DbError &error) {
        m_context.prompter().warn(error.displayText());
    }
}

void TLoginForm::login()
{
    // Enter in the password box before the accounts are read has nothing to check against.
    if (!m_ready)
        return;
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    try {
        const std::optional<Session> session
            = m_service.login(m_account->currentText(), m_password->text(), m_path->text());
        if (!session) {
            m_context.prompter().inform(LoginService::wrongCredentialsMessage());
            return;
        }
        // This check runs before the session is stored, so a refused login leaves the context
        // untouched and the dialog visible.
        if (session->mustChangePassword && !m_passwordWindow) {
            m_context.prompter().inform(PasswordChange::firstLoginNote());
            return;
        }
        m_context.session() = *session;
        hide();
        if (session->mustChangePassword) {
            // The connection is parked in the context for the password change. passwordSet later
            // takes it back with takeDb and starts the main window on it.
            m_context.setDb(m_service.takeDatabase());
            m_passwordWindow->requireNewPassword();
            return;
        }
        // Ownership of the connection passes to the main window, which shows itself and starts its
        // preparation.
        m_mainWindow.startSession(m_service.takeDatabase());
    } catch (const DbError &error) {
        m_context.prompter().warn(error.displayText());
    }
}

// The chooser opens in the program's directory, filtered to the database file extension.
void TLoginForm::chooseDatabase()
{
    const QString chosen = m_chooser(this, AppConfig::programDir(), databaseFileFilter());
    if (!chosen.isEmpty())
        m_path->setText(chosen);
}
