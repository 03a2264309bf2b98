#include "ui/MessageBoxPrompter.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace {

QMessageBox::Icon boxIcon(Prompter::Icon icon)
{
    switch (icon) {
    case Prompter::Icon::Information:
        return QMessageBox::Information;
    case Prompter::Icon::Question:
        return QMessageBox::Question;
    case Prompter::Icon::Warning:
        return QMessageBox::Warning;
    case Prompter::Icon::Critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton run(QMessageBox::Icon icon, const QString &caption, const QString &text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, caption, text, buttons, QApplication::activeWindow());
    box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

} // namespace

void MessageBoxPrompter::inform(const QString &text, const QString &caption)
{
    run(QMessageBox::Information, captionOrTitle(caption), text, QMessageBox::Ok, QMessageBox::Ok);
}

void MessageBoxPrompter::warn(const QString &text, const QString &caption)
{
    run(QMessageBox::Warning, captionOrTitle(caption), text, QMessageBox::Ok, QMessageBox::Ok);
}

bool MessageBoxPrompter::askYesNo(const QString &text, Icon icon, const QString &caption)
{
    // No is the default: an Enter typed ahead by a card reader must not confirm anything.
    return run(boxIcon(icon), captionOrTitle(caption), text, QMessageBox::Yes | QMessageBox::No,
               QMessageBox::No)
        == QMessageBox::Yes;
}

bool MessageBoxPrompter::askOkCancel(const QString &text, const QString &caption)
{
    return run(QMessageBox::Question, captionOrTitle(caption), text, QMessageBox::Ok | QMessageBox::Cancel,
               QMessageBox::Ok)
        == QMessageBox::Ok;
}

std::optional<QString> MessageBoxPrompter::askText(const QString &caption, const QString &label,
                                                   bool password)
{
    bool ok = false;
    const QString text
        = QInputDialog::getText(QApplication::activeWindow(), captionOrTitle(caption), label,
                                password ? QLineEdit::Password : QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return text;
}
