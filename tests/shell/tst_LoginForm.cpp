/*
 * Runs the login window against a program folder whose Path.INI names the fixture's database, with
 * a main window that the login shows on success. Each test builds LoginWindows, adds rows through
 * f.db(), then calls create() and usually showAndPrepare(). showAndPrepare() waits until
 * preparation has either enabled the login button or shown a message. Results are read from the
 * prompter's recorded messages, window visibility, the session in the shared context, Path.INI's
 * second line and the log table. The test supplies the password preset, the database file chooser
 * and the password window.
 */
#include "RecordingClockSetter.h"
#include "ShellFixture.h"

#include "data/PathIni.h"
#include "data/TextCodec.h"
#include "shell/ClockSync.h"
#include "shell/LoginService.h"
#include "shell/PasswordChange.h"
#include "shell/StatusTexts.h"
#include "shell/TChangePWSForm.h"
#include "shell/TForm1.h"
#include "shell/TLoginForm.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// The login window and the main window on a program folder whose Path.INI names
// the fixture's database. Rows are added through f.db() before create().
struct LoginWindows
{
    ShellFixture f;
    RecordingClockSetter setter;
    ClockSync clockSync {setter, 1, 100};
    std::unique_ptr<TForm1> main;
    // Declared after main, so it is destroyed before main, with which it is built.
    std::unique_ptr<TLoginForm> login;

    // Path.INI names the fixture's database as writtenPath() gives it, so the login finds that
    // database during preparation.
    LoginWindows() { PathIni::write(f.dir(), f.writtenPath()); }

    void create()
    {
        f.context.closeDb(); // the login opens its own
        main = std::make_unique<TForm1>(f.context);
        // main must exist first because the login is built on *main.
        login = std::make_unique<TLoginForm>(f.context, *main, clockSync);
    }

    // Shows the login window and waits until its preparation has ended.
    bool showAndPrepare()
    {
        login->show();
        // Either outcome ends the wait: success enables the button, and a failed preparation shows
        // a message. The result is false only if neither happens before qWaitFor times out.
        return QTest::qWaitFor([this] { return loginButton()->isEnabled() || !f.prompter.shown.isEmpty(); });
    }

    QComboBox *account() const { return login->findChild<QComboBox *>(QStringLiteral("accountBox")); }
    QLineEdit *password() const { return login->findChild<QLineEdit *>(QStringLiteral("passwordBox")); }
    QLineEdit *path() const { return login->findChild<QLineEdit *>(QStringLiteral("databasePathBox")); }
    QPushButton *loginButton() const
    {
        return login->findChild<QPushButton *>(QStringLiteral("loginButton"));
    }
    QLabel *title() const { return login->findChild<QLabel *>(QStringLiteral("titleLabel")); }
    QString welcome() const { return main->findChild<QLabel *>(QStringLiteral("welcomePanel"))->text(); }

    void type(const QString &accountName, const QString &passwordText)
    {
        account()->setEditText(accountName);
        password()->setText(passwordText);
    }

    QString pathIniLine() const
    {
        QFile file(QDir(f.dir()).filePath(PathIni::fileName()));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Returns the second line of the GB18030 text, or an empty string when the file or that
        // line is missing.
        return TextCodec::splitLines(TextCodec::fromGb18030(file.readAll())).value(1);
    }
};

// An account created in the settings window: the hash of the empty password.
void addNewAccount(Db &db)
{
    ShellFixture::addAccount(db, QStringLiteral("clerk"), ShellFixture::hashed(QString()),
                             QStringLiteral("操作员"));
}

// Collects the texts of every label in the window, nested ones included, since findChildren
// searches recursively by default.
QStringList labelTexts(const QWidget *window)
{
    QStringList texts;
    for (const QLabel *label : window->findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

} // namespace

class tst_LoginForm : public QObject
{
    Q_OBJECT

private slots:
    void controlsAndPreparation();
    void passwordPresetIsASetting();
    void enterInThePasswordBoxLogsIn();
    void refusalKeepsTheWindow_data();
    void refusalKeepsTheWindow();
    void typedAccountNameIsComparedAsTyped_data();
    void typedAccountNameIsComparedAsTyped();
    void welcomeLineShowsTheMostRecentLogin();
    void chosenDatabaseIsTheOneWorkedOn();
    void missingPathIniEndsTheProgram();
    void emptyPasswordIsReplacedBeforeTheMainWindow();
    void leavingThePasswordUnsetEndsTheRun();
    void unopenableDatabaseKeepsLoginDisabled_data();
    void unopenableDatabaseKeepsLoginDisabled();
};

void tst_LoginForm::controlsAndPreparation()
{
    LoginWindows w;
    w.create();
    QCOMPARE(w.login->windowTitle(), QStringLiteral("登录->"));
    QVERIFY(w.login->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(w.title()->text(), QStringLiteral("澜岫停车场收费软件"));
    // Before preparation the password box holds the preset, the path box holds a prompt text, and
    // login stays disabled.
    QCOMPARE(w.password()->text(), QStringLiteral("731"));
    QCOMPARE(w.password()->echoMode(), QLineEdit::Password);
    QCOMPARE(w.path()->text(), QStringLiteral("请选择一个套账数据库。"));
    QVERIFY(!w.loginButton()->isEnabled());
    QVERIFY(w.account()->isEditable());
    const QStringList captions = labelTexts(w.login.get());
    for (const QString &caption :
         {QStringLiteral("姓 名："), QStringLiteral("密 码："), QStringLiteral("套 账：")})
        QVERIFY2(captions.contains(caption), qPrintable(caption));

    QVERIFY(w.showAndPrepare());
    QVERIFY(w.f.prompter.shown.isEmpty());
    QVERIFY(w.loginButton()->isEnabled());
    // Preparation swaps the title label to the car park's name alone.
    QCOMPARE(w.title()->text(), QStringLiteral("澜岫停车场"));
    // The car park's name is the messages' caption and the main window's; the
    // login window keeps its own. No display name is set, since the platform
    // would append it to every window's caption.
    QCOMPARE(w.f.prompter.applicationTitle(), QStringLiteral("澜岫停车场"));
    QCOMPARE(w.main->windowTitle(), QStringLiteral("澜岫停车场"));
    QCOMPARE(w.login->windowTitle(), QStringLiteral("登录->"));
    QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    // After preparation the path box shows Path.INI's line as written and the account box shows
    // admin. Focus is in the password box, so Enter there logs in.
    QCOMPARE(w.path()->text(), w.f.writtenPath());
    QCOMPARE(w.account()->currentText(), QStringLiteral("admin"));
    QCOMPARE(w.login->focusWidget(), w.password());
    QVERIFY(!w.main->isVisible());
}

void tst_LoginForm::passwordPresetIsASetting()
{
    // The variable is read when the window is built, so it is unset right after create() and other
    // tests keep the default preset.
    qputenv("CARPARK_LOGIN_PRESET", "0000");
    LoginWindows w;
    w.create();
    qunsetenv("CARPARK_LOGIN_PRESET");
    QCOMPARE(w.password()->text(), QStringLiteral("0000"));
}

void tst_LoginForm::enterInThePasswordBoxLogsIn()
{
    LoginWindows w;
    // Sets a known previous login time so the welcome line can be compared exactly.
    w.f.db().execute(QStringLiteral("update 登陆表 set 时间='2024-05-01 08:00:00' where 帐号='admin'"));
    w.create();
    QVERIFY(w.showAndPrepare());
    w.password()->clear();
    QTest::keyClicks(w.password(), QStringLiteral("admin"));
    QTest::keyClick(w.password(), Qt::Key_Return);

    QVERIFY(w.f.prompter.shown.isEmpty());
    QVERIFY(!w.login->isVisible());
    QVERIFY(w.main->isVisible());
    QCOMPARE(w.main->currentPage(), TForm1::Page::InLot);
    QCOMPARE(w.welcome(),
             QStringLiteral("欢迎您登陆 admin,权限：管理员 您上次登陆时间为：2024-05-01 08:00:00"));
    QCOMPARE(w.f.context.session().currentPassword, QStringLiteral("admin"));
    // With the path box untouched, Path.INI's line is the same after the login.
    QCOMPARE(w.pathIniLine(), w.f.writtenPath());
    // The log row joins operator, operation and the fixture clock's time with '|'.
    QCOMPARE(ShellFixture::logRows(w.f.db()),
             QStringList {QStringLiteral("admin|登陆系统|2024-05-03 14:07:09")});
}

void tst_LoginForm::refusalKeepsTheWindow_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");

    // Account names and passwords are both compared with case, and an empty account box is refused
    // even with admin's password typed.
    QTest::newRow("wrong password") << "admin"
                                    << "Admin";
    QTest::newRow("account in other case") << "ADMIN"
                                           << "admin";
    QTest::newRow("empty account box") << ""
                                       << "admin";
}

void tst_LoginForm::refusalKeepsTheWindow()
{
    QFETCH(QString, account);
    QFETCH(QString, password);

    LoginWindows w;
    w.create();
    QVERIFY(w.showAndPrepare());
    w.type(account, password);
    QTest::mouseClick(w.loginButton(), Qt::LeftButton);

    QCOMPARE(w.f.prompter.texts(), QStringList {LoginService::wrongCredentialsMessage()});
    QCOMPARE(w.f.prompter.shown.first().caption, QStringLiteral("澜岫停车场"));
    // Over the login window, which is kept on top.
    QCOMPARE(w.f.prompter.shown.first().window, w.login.get());
    // A refusal leaves both windows as they were and both boxes as typed, and hands no database to
    // the context.
    QVERIFY(w.login->isVisible());
    QVERIFY(!w.main->isVisible());
    QCOMPARE(w.account()->currentText(), account);
    QCOMPARE(w.password()->text(), password);
    QVERIFY(!w.f.context.hasDb());
}

// The account box's completion must not change what the operator typed: the
// name compared is exactly the one typed, or one picked from the list.
void tst_LoginForm::typedAccountNameIsComparedAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key"); // pressed in the account box after typing; 0 for none

    QTest::newRow("Admin, focus moves on") << "Admin" << 0;
    QTest::newRow("Admin, Enter in the account box") << "Admin" << int(Qt::Key_Return);
    QTest::newRow("ADMIN, Tab") << "ADMIN" << int(Qt::Key_Tab);
    QTest::newRow("the beginning of op1, focus moves on") << "o" << 0;
}

void tst_LoginForm::typedAccountNameIsComparedAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(int, key);

    LoginWindows w;
    ShellFixture::addAccount(w.f.db(), QStringLiteral("op1"), QVariant(), QStringLiteral("操作员"));
    w.create();
    QVERIFY(w.showAndPrepare());
    // The window must be active for focus and key events to reach the account box, where
    // completion acts.
    QVERIFY(QTest::qWaitForWindowActive(w.login.get()));
    QLineEdit *edit = w.account()->lineEdit();
    w.account()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), w.account());
    edit->clear();
    QTest::keyClicks(edit, typed);
    if (key)
        QTest::keyClick(edit, Qt::Key(key));
    // The password of "admin" and the empty one of "op1" both match: only the name can refuse.
    w.password()->setFocus();
    // For "o" the empty password is used, which would pass if completion had turned the name into
    // "op1".
    w.password()->setText(typed == u"o" ? QString() : QStringLiteral("admin"));
    QTRY_COMPARE(QApplication::focusWidget(), w.password());

    QCOMPARE(w.account()->currentText(), typed);
    QTest::mouseClick(w.loginButton(), Qt::LeftButton);
    QCOMPARE(w.f.prompter.texts(), QStringList {LoginService::wrongCredentialsMessage()});
    QVERIFY(!w.main->isVisible());
}

void tst_LoginForm::welcomeLineShowsTheMostRecentLogin()
{
    LoginWindows w;
    // admin last logged in on 05-02 and clerk on 04-01. The welcome line shows the newer time even
    // though clerk is the one logging in.
    w.f.db().execute(QStringLiteral("update 登陆表 set 时间='2024-05-02 09:00:00' where 帐号='admin'"));
    ShellFixture::addAccount(w.f.db(), QStringLiteral("clerk"), ShellFixture::hashed(QStringLiteral("c")),
                             QStringLiteral("操作员"), QStringLiteral("2024-04-01 10:00:00"));
    w.create();
    QVERIFY(w.showAndPrepare());
    QCOMPARE(w.account()->currentText(), QStringLiteral("admin"));
    // Both accounts are listed, with admin, the more recent, shown first.
    QCOMPARE(w.account()->count(), 2);

    w.type(QStringLiteral("clerk"), QStringLiteral("c"));
    QTest::mouseClick(w.loginButton(), Qt::LeftButton);
    QVERIFY(w.main->isVisible());
    QCOMPARE(w.welcome(),
             QStringLiteral("欢迎您登陆 clerk,权限：操作员 您上次登陆时间为：2024-05-02 09:00:00"));
}

void tst_LoginForm::chosenDatabaseIsTheOneWorkedOn()
{
    LoginWindows w;
    TestDatabase other(TestDatabase::WithInitialRows);
    other.close();
    w.create();

    QString askedDirectory;
    QString askedFilter;
    QString answer;
    // The chooser receives the program folder and the *.fdm filter; returning an empty string
    // leaves the path box unchanged.
    w.login->setFileChooser([&](QWidget *, const QString &directory, const QString &filter) {
        askedDirectory = directory;
        askedFilter = filter;
        return answer;
    });
    QVERIFY(w.showAndPrepare());
    auto *choose = w.login->findChild<QToolButton *>(QStringLiteral("chooseDatabaseButton"));

    QTest::mouseClick(choose, Qt::LeftButton); // cancelled
    QCOMPARE(w.path()->text(), w.f.writtenPath());
    QCOMPARE(askedDirectory, w.f.dir());
    QCOMPARE(askedFilter, QStringLiteral("*.fdm"));

    answer = other.path();
    QTest::mouseClick(choose, Qt::LeftButton);
    QCOMPARE(w.path()->text(), other.path());

    // The accounts checked are those of the database opened first.
    w.type(QStringLiteral("admin"), QStringLiteral("admin"));
    QTest::mouseClick(w.loginButton(), Qt::LeftButton);
    QVERIFY(w.f.prompter.shown.isEmpty());
    QVERIFY(w.main->isVisible());
    // Logging in saves the chosen path into Path.INI and switches the context's database to that
    // file.
    QCOMPARE(w.pathIniLine(), other.path());
    QCOMPARE(w.f.context.db().target(), other.path());

    // The context's connection is closed before the other file is reopened for checking.
    w.f.context.closeDb();
    other.reopen();
    QCOMPARE(ShellFixture::logRows(other.db()),
             QStringList {QStringLiteral("admin|登陆系统|2024-05-03 14:07:09")});
    std::unique_ptr<Db> first = w.f.newConnection();
    // A new connection to the first database shows that the login row went only to the chosen one.
    QVERIFY(ShellFixture::logRows(*first).isEmpty());
}

void tst_LoginForm::missingPathIniEndsTheProgram()
{
    LoginWindows w;
    // Without Path.INI, preparation shows the read error, hides the login window and emits closed
    // once.
    QVERIFY(QFile::remove(QDir(w.f.dir()).filePath(PathIni::fileName())));
    w.create();
    QSignalSpy closed(w.login.get(), &TLoginForm::closed);
    w.login->show();
    QTRY_COMPARE(closed.count(), 1);
    QCOMPARE(w.f.prompter.texts(), QStringList {PathIni::readError()});
    QVERIFY(!w.login->isVisible());
}

void tst_LoginForm::unopenableDatabaseKeepsLoginDisabled_data()
{
    QTest::addColumn<QString>("written"); // Path.INI's second line
    QTest::addColumn<QString>("named"); // what the message says about it

    QTest::newRow("missing file") << "missing.fdm"
                                  << "missing.fdm";
    QTest::newRow("no path at all") << ""
                                    << "没有指定数据库文件";
}

void tst_LoginForm::unopenableDatabaseKeepsLoginDisabled()
{
    QFETCH(QString, written);
    QFETCH(QString, named);

    LoginWindows w;
    // An empty line is written as it is. A file name is joined to the program folder, so the
    // message names a path that contains it.
    PathIni::write(w.f.dir(), written.isEmpty() ? written : QDir(w.f.dir()).filePath(written));
    w.create();
    QVERIFY(w.showAndPrepare());
    QCOMPARE(w.f.prompter.shown.size(), 1);
    // Exactly one warning appears, over the login window.
    QCOMPARE(w.f.prompter.shown.first().kind, QStringLiteral("warn"));
    QCOMPARE(w.f.prompter.shown.first().window, w.login.get());
    // The database's own text follows the Chinese line; no line stops at a colon.
    const QString message = w.f.prompter.lastText();
    QVERIFY2(message.contains(named), qPrintable(message));
    for (const QString &line : message.split(QLatin1Char('\n')))
        QVERIFY2(!line.endsWith(QStringLiteral("：")) && !line.endsWith(u':'), qPrintable(message));
    QVERIFY(!w.loginButton()->isEnabled());

    // Enter in the password box while login is disabled does nothing: there is no second message
    // and no main window.
    QTest::keyClick(w.password(), Qt::Key_Return);
    QCOMPARE(w.f.prompter.shown.size(), 1);
    QVERIFY(!w.main->isVisible());
}

void tst_LoginForm::emptyPasswordIsReplacedBeforeTheMainWindow()
{
    LoginWindows w;
    addNewAccount(w.f.db());
    w.create();
    QVERIFY(w.showAndPrepare());

    // Without the password window such a login goes nowhere.
    w.type(QStringLiteral("clerk"), QString());
    QTest::mouseClick(w.loginButton(), Qt::LeftButton);
    // Without a password window, the empty-password account gets only a note and the login window
    // stays.
    QCOMPARE(w.f.prompter.texts(), QStringList {PasswordChange::firstLoginNote()});
    QVERIFY(w.login->isVisible());
    QVERIFY(!w.main->isVisible());

    TChangePWSForm passwords(w.f.context);
    // setPasswordWindow must come before the click. The next click hides the login and opens the
    // password window in its must-change mode, with the old-password group hidden.
    w.login->setPasswordWindow(&passwords);
    w.f.prompter.shown.clear();
    QTest::mouseClick(w.loginButton(), Qt::LeftButton);
    QVERIFY(passwords.isVisible());
    QVERIFY(passwords.requiresNewPassword());
    QVERIFY(!w.login->isVisible());
    QVERIFY(!w.main->isVisible());
    QVERIFY(!passwords.findChild<QWidget *>(QStringLiteral("oldPasswordGroup"))->isVisible());

    auto *newBox = passwords.findChild<QLineEdit *>(QStringLiteral("newPasswordBox"));
    auto *repeatedBox = passwords.findChild<QLineEdit *>(QStringLiteral("repeatedPasswordBox"));
    passwords.save(); // still empty
    // An empty new password is refused, and the main window stays hidden.
    QCOMPARE(w.f.prompter.texts(), QStringList {PasswordChange::emptyPasswordMessage()});
    QVERIFY(!w.main->isVisible());

    newBox->setText(QStringLiteral("c1"));
    repeatedBox->setText(QStringLiteral("c1"));
    // A matching non-empty pair stores the hash, closes the password window and then shows the
    // main window.
    passwords.save();
    QVERIFY(!passwords.isVisible());
    QVERIFY(w.main->isVisible());
    QVERIFY(!w.f.context.session().mustChangePassword);
    QVERIFY(PasswordHash::verify(QStringLiteral("c1"),
                                 ShellFixture::storedPassword(w.f.db(), QStringLiteral("clerk"))));
    w.main->close();
}

void tst_LoginForm::leavingThePasswordUnsetEndsTheRun()
{
    LoginWindows w;
    addNewAccount(w.f.db());
    w.create();
    TChangePWSForm passwords(w.f.context);
    w.login->setPasswordWindow(&passwords);
    QSignalSpy closed(w.login.get(), &TLoginForm::closed);
    QVERIFY(w.showAndPrepare());
    w.type(QStringLiteral("clerk"), QString());
    QTest::mouseClick(w.loginButton(), Qt::LeftButton);
    QVERIFY(passwords.isVisible());

    // Closing the password window without saving ends the run. The login emits closed once, and
    // the stored password stays the hash of the empty one.
    passwords.close();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!w.main->isVisible());
    QVERIFY(PasswordHash::verify(QString(), ShellFixture::storedPassword(w.f.db(), QStringLiteral("clerk"))));
}

QTEST_MAIN(tst_LoginForm)
#include "tst_LoginForm.moc"
