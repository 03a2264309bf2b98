#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

// How logic talks to the operator without knowing about widgets. Plain messages
// carry the application's title as caption (the car park's name after login)
// unless a caption is given; questions are titled "提示". Messages open over the
// window the operator works in (AskingWindow).
class Prompter
{
public:
    enum class Icon
    {
        Information,
        Question,
        Warning,
        Critical
    };

    virtual ~Prompter() = default;

    virtual void inform(const QString &text, const QString &caption = {}) = 0;
    virtual void warn(const QString &text, const QString &caption = {}) = 0;
    // Yes/No; true for Yes.
    virtual bool askYesNo(const QString &text, Icon icon = Icon::Question,
                          const QString &caption = defaultQuestionCaption())
        = 0;
    // OK/Cancel; true for OK.
    virtual bool askOkCancel(const QString &text, const QString &caption = defaultQuestionCaption()) = 0;
    // A line of text; nullopt when cancelled. `password` hides the characters.
    virtual std::optional<QString> askText(const QString &caption, const QString &label,
                                           bool password = false)
        = 0;

    static QString defaultQuestionCaption() { return QStringLiteral("提示"); }

    // The application's title: the program's name at start, the car park's name
    // once the login has read it. It belongs to the messages, not to the windows,
    // whose captions stay exactly their own.
    void setApplicationTitle(const QString &title) { m_applicationTitle = title; }
    const QString &applicationTitle() const { return m_applicationTitle; }
    QString captionOrTitle(const QString &caption) const
    {
        return caption.isEmpty() ? m_applicationTitle : caption;
    }

    // While it lives, the operator works in `window`: the messages and questions
    // of the operation open over it, also before it is the active window (a box
    // without its window could open under a window kept on top). Scopes nest.
    class AskingWindow
    {
    public:
        AskingWindow(Prompter &prompter, QObject *window)
            : m_prompter(prompter)
            , m_previous(prompter.m_askingWindow)
        {
            prompter.m_askingWindow = window;
        }
        ~AskingWindow() { m_prompter.m_askingWindow = m_previous; }
        AskingWindow(const AskingWindow &) = delete;
        AskingWindow &operator=(const AskingWindow &) = delete;

    private:
        Prompter &m_prompter;
        QPointer<QObject> m_previous;
    };

    // The window of the innermost AskingWindow, or null.
    QObject *askingWindow() const { return m_askingWindow; }

private:
    QString m_applicationTitle;
    QPointer<QObject> m_askingWindow;
};
