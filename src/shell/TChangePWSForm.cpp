/*
 * A password-change window with two modes: the ordinary change with old, new and repeated
 * password, and the first-login mode set by requireNewPassword(), which hides the old-password
 * group and shows a note. m_firstLogin marks the second mode. save() and closeEvent() each clear
 * it with std::exchange, so at most one of passwordSet or abandoned follows a
 * requireNewPassword(), and the window returns to its ordinary layout.
 */
#include "shell/TChangePWSForm.h"

#include "common/Prompter.h"
#include "data/DbError.h"
#include "shell/PasswordChange.h"
#include "shell/ShellContext.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include <utility>

namespace {

QLineEdit *passwordBox(const QString &name, QWidget *parent)
{
    // The three password boxes share this setup: masked echo, the style sheet's password character
    // and a 220 px minimum width.
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    box->setMinimumWidth(220);
    return box;
}

} // namespace

TChangePWSForm::TChangePWSForm(ShellContext &context, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , m_context(context)
    , m_note(new QLabel(PasswordChange::firstLoginNote(), this))
    , m_oldGroup(new QGroupBox(QStringLiteral("原密码"), this))
    , m_old(passwordBox(QStringLiteral("oldPasswordBox"), this))
    , m_new(passwordBox(QStringLiteral("newPasswordBox"), this))
    , m_repeated(passwordBox(QStringLiteral("repeatedPasswordBox"), this))
{
    setObjectName(QStringLiteral("TChangePWSForm"));
    setWindowTitle(QStringLiteral("修改密码"));

    auto *header = new QLabel(QStringLiteral("修 改 密 码"), this);
    header->setObjectName(QStringLiteral("headerLabel"));
    header->setAlignment(Qt::AlignCenter);
    QFont font = header->font();
    font.setPointSize(font.pointSize() + 6);
    font.setBold(true);
    header->setFont(font);

    m_note->setObjectName(QStringLiteral("firstLoginNote"));
    // The note is shown only in first-login mode.
    m_note->setVisible(false);
    m_oldGroup->setObjectName(QStringLiteral("oldPasswordGroup"));
    auto *oldLayout = new QVBoxLayout(m_oldGroup);
    oldLayout->addWidget(m_old);

    auto *newGroup = new QGroupBox(QStringLiteral("请输入两次新的密码"), this);
    auto *newLayout = new QVBoxLayout(newGroup);
    newLayout->addWidget(m_new);
    newLayout->addWidget(m_repeated);

    auto *saveButton = new QPushButton(QStringLiteral("保存修改"), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    auto *cancelButton = new QPushButton(QStringLiteral("取    消"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    layout->addWidget(header);
    layout->addWidget(m_note);
    layout->addWidget(m_oldGroup);
    layout->addWidget(newGroup);
    layout->addLayout(buttons);
    // With a fixed size the window follows its layout, so hiding the old-password group shrinks
    // it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(saveButton, &QPushButton::clicked, this, &TChangePWSForm::save);
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);
}

void TChangePWSForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only a show from code recentres the window; a show from the window system, such as after
    // minimising, keeps its place.
    if (event->spontaneous())
        return;
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        adjustSize();
        // Moves the window's centre onto the centre of the screen's available area.
        move(screen->availableGeometry().center() - rect().center());
    }
}

void TChangePWSForm::requireNewPassword()
{
    m_firstLogin = true;
    // The password typed at login was the empty one.
    m_old->clear();
    m_oldGroup->setVisible(false);
    m_note->setVisible(true);
    show();
    raise();
    activateWindow();
    m_new->setFocus();
}

void TChangePWSForm::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Cleared here as well, so later ordinary closes emit nothing.
    if (!std::exchange(m_firstLogin, false))
        return;
    m_oldGroup->setVisible(true);
    m_note->setVisible(false);
    emit abandoned();
}

void TChangePWSForm::save()
{
    // Held for the whole save, the catch included.
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    try {
        // A refused change returns here, and the boxes keep what was typed.
        if (!PasswordChange::save(m_context, m_old->text(), m_new->text(), m_repeated->text()))
            return;
        m_old->clear();
        m_new->clear();
        m_repeated->clear();
        m_context.prompter().inform(PasswordChange::changedMessage());
        // Cleared before close(), so closeEvent does not also emit abandoned.
        const bool firstLogin = std::exchange(m_firstLogin, false);
        m_oldGroup->setVisible(true);
        m_note->setVisible(false);
        close();
        if (firstLogin)
            emit passwordSet();
    } catch (const DbError &error) {
        // A failed save leaves the boxes and the mode as they were.
        m_context.prompter().warn(error.displayText());
    }
}
