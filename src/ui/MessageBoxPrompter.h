#pragma once

#include "common/Prompter.h"

class QWidget;

// Message boxes and input boxes over the asking window (or else the active one),
// with Qt's standard buttons (in Chinese once QtTranslation is installed). A
// message without a caption carries the application's title.
class MessageBoxPrompter final : public Prompter
{
public:
    void inform(const QString &text, const QString &caption = {}) override;
    void warn(const QString &text, const QString &caption = {}) override;
    bool askYesNo(const QString &text, Icon icon = Icon::Question,
                  const QString &caption = defaultQuestionCaption()) override;
    bool askOkCancel(const QString &text, const QString &caption = defaultQuestionCaption()) override;
    std::optional<QString> askText(const QString &caption, const QString &label,
                                   bool password = false) override;

    // The window a box opens over.
    QWidget *parentWindow() const;
};
