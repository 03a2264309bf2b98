#pragma once

#include "common/Prompter.h"

#include <QList>
#include <QStringList>

// Records every text shown and answers questions from a script. A question
// without a scripted answer is answered No/Cancel and its text is recorded in
// `unanswered`, for the test to check.
class ScriptedPrompter final : public Prompter
{
public:
    struct Shown
    {
        QString kind; // "inform", "warn", "yesno", "okcancel", "text"
        QString text;
        QString caption;
    };

    QList<Shown> shown;
    QList<bool> answers; // for askYesNo / askOkCancel, taken in order
    QList<std::optional<QString>> textAnswers; // for askText
    QStringList unanswered;

    void inform(const QString &text, const QString &caption = {}) override
    {
        shown.append({QStringLiteral("inform"), text, caption});
    }
    void warn(const QString &text, const QString &caption = {}) override
    {
        shown.append({QStringLiteral("warn"), text, caption});
    }
    bool askYesNo(const QString &text, Icon, const QString &caption) override
    {
        shown.append({QStringLiteral("yesno"), text, caption});
        return nextAnswer(text);
    }
    bool askOkCancel(const QString &text, const QString &caption) override
    {
        shown.append({QStringLiteral("okcancel"), text, caption});
        return nextAnswer(text);
    }
    std::optional<QString> askText(const QString &caption, const QString &label, bool) override
    {
        shown.append({QStringLiteral("text"), label, caption});
        if (textAnswers.isEmpty()) {
            unanswered.append(label);
            return std::nullopt;
        }
        return textAnswers.takeFirst();
    }

    QStringList texts() const
    {
        QStringList result;
        for (const Shown &s : shown)
            result.append(s.text);
        return result;
    }
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }

private:
    bool nextAnswer(const QString &text)
    {
        if (answers.isEmpty()) {
            unanswered.append(text);
            return false;
        }
        return answers.takeFirst();
    }
};
