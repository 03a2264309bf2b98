#pragma once

#include <QString>

#include <optional>

// How logic talks to the operator without knowing about widgets. Plain messages
// carry the application's title as caption (the car park's name after login)
// unless a caption is given; questions are titled "提示".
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
};
