#pragma once

#include "common/Prompter.h"

#include <QList>
#include <QStringList>

// Records every text shown, with its caption, icon and the window it opened
// over, and answers questions from a script. A question without a scripted
// answer is answered No/Cancel and its text is recorded in `unanswered`, for
// the test to check.
class ScriptedPrompter final : public Prompter
{
public:
    struct Shown
    {
        QString kind; // "inform", "warn", "yesno", "okcancel", "text"
        QString text;
        QString caption; // as the box would show it: the application's title when none was given
        std::optional<Icon> icon; // none on a text input
        QObject *window = nullptr; // the asking window at the time
    };

    QList<Shown> shown;
    QList<bool> answers; // for askYesNo / askOkCancel, taken in order
    QList<std::optional<QString>> textAnswers; // for askText
    QStringList unanswered;

    void inform(const QString &text, const QString &caption = {}) override
    {
        record(QStringLiteral("inform"), text, captionOrTitle(caption), Icon::Information);
    }
    void warn(const QString &text, const QString &caption = {}) override
    {
        record(QStringLiteral("warn"), text, captionOrTitle(caption), Icon::Warning);
    }
    bool askYesNo(const QString &text, Icon icon, const QString &caption) override
    {
        record(QStringLiteral("yesno"), text, caption, icon);
        return nextAnswer(text);
    }
    bool askOkCancel(const QString &text, const QString &caption) override
    {
        record(QStringLiteral("okcancel"), text, caption, Icon::Question);
        return nextAnswer(text);
    }
    std::optional<QString> askText(const QString &caption, const QString &label, bool) override
    {
        record(QStringLiteral("text"), label, caption, std::nullopt);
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
    void record(const QString &kind, const QString &text, const QString &caption, std::optional<Icon> icon)
    {
        shown.append({kind, text, caption, icon, askingWindow()});
    }
    bool nextAnswer(const QString &text)
    {
        if (answers.isEmpty()) {
            unanswered.append(text);
            return false;
        }
        return answers.takeFirst();
    }
};
