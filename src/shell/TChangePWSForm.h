#pragma once

#include <QWidget>

class QLineEdit;
class ShellContext;

// The operator's own password change. The boxes keep what was left in them
// until a successful change empties them.
class TChangePWSForm : public QWidget
{
    Q_OBJECT
public:
    explicit TChangePWSForm(ShellContext &context, QWidget *parent = nullptr);

    // "保存修改".
    void save();

protected:
    void showEvent(QShowEvent *event) override;

private:
    ShellContext &m_context;
    QLineEdit *m_old;
    QLineEdit *m_new;
    QLineEdit *m_repeated;
};
