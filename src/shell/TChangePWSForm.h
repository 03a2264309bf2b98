#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class ShellContext;

// The operator's own password change. The boxes keep what was left in them
// until a successful change empties them.
//
// After a login with the empty password the window is the way into the run: it
// asks for the new password only, and the run goes on once one is saved.
class TChangePWSForm : public QWidget
{
    Q_OBJECT
public:
    explicit TChangePWSForm(ShellContext &context, QWidget *parent = nullptr);

    // "保存修改".
    void save();
    // Shown for the account just logged in with the empty password.
    void requireNewPassword();
    bool requiresNewPassword() const { return m_firstLogin; }

signals:
    // After requireNewPassword(): a password was saved.
    void passwordSet();
    // After requireNewPassword(): the window closed without one.
    void abandoned();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    ShellContext &m_context;
    bool m_firstLogin = false;
    QLabel *m_note;
    QWidget *m_oldGroup;
    QLineEdit *m_old;
    QLineEdit *m_new;
    QLineEdit *m_repeated;
};
