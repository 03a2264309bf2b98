#pragma once

#include "shell/LoginService.h"

#include <QWidget>

#include <functional>

class ClockSync;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class ShellContext;
class TChangePWSForm;
class TForm1;

// The login window: account, password and the database the run works on.
// Shown at start; hidden for the rest of the run after a successful login.
class TLoginForm : public QWidget
{
    Q_OBJECT
public:
    // Returns the chosen file, or empty text when the operator cancelled.
    using FileChooser
        = std::function<QString(QWidget *parent, const QString &directory, const QString &filter)>;

    TLoginForm(ShellContext &context, TForm1 &mainWindow, ClockSync &clockSync, QWidget *parent = nullptr);
    ~TLoginForm() override;

    void setFileChooser(FileChooser chooser);
    // The window that an account logged in with the empty password must set its
    // password in before the main window opens; without it such a login is refused.
    void setPasswordWindow(TChangePWSForm *window);

    static QString initialTitle(); // "澜岫停车场收费软件"
    static QString initialPathText(); // "请选择一个套账数据库。"
    static QString databaseFileFilter(); // "*.fdm"

signals:
    // The operator closed the window (or it could not read Path.INI): the program ends.
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void prepare();
    void login();
    void chooseDatabase();

    ShellContext &m_context;
    TForm1 &m_mainWindow;
    LoginService m_service;
    FileChooser m_chooser;
    bool m_preparationStarted = false;
    bool m_ready = false;
    TChangePWSForm *m_passwordWindow = nullptr;

    QLabel *m_title;
    QComboBox *m_account;
    QLineEdit *m_password;
    QLineEdit *m_path;
    QToolButton *m_choose;
    QPushButton *m_login;
    QLabel *m_version;
};
