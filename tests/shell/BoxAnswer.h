#pragma once

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <optional>

// What a modal box showed before the test answered it.
struct ShownBox
{
    QString caption;
    QString text;
    QStringList buttons; // texts, sorted
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QPointer<QWidget> parent;
    // The pointer while the box was up: the override cursor's shape, if any.
    std::optional<Qt::CursorShape> cursor;
};

// Runs `ask`, which opens one modal box (a message box or an input dialog), and
// answers that box with the button that accepts (`accept`) or the one that does
// not. When no box opens, the ShownBox stays empty.
inline ShownBox answerBox(const std::function<void()> &ask, bool accept)
{
    ShownBox shown;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll.stop();
        shown.caption = dialog->windowTitle();
        shown.parent = dialog->parentWidget();
        if (const QCursor *cursor = QApplication::overrideCursor())
            shown.cursor = cursor->shape();
        QAbstractButton *answer = nullptr;
        const auto *buttonBox = dialog->findChild<QDialogButtonBox *>();
        for (QAbstractButton *button : buttonBox->buttons()) {
            shown.buttons.append(button->text());
            const QDialogButtonBox::ButtonRole role = buttonBox->buttonRole(button);
            const bool accepting = role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::YesRole;
            if (accepting == accept)
                answer = button;
        }
        shown.buttons.sort();
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            shown.text = box->text();
            shown.icon = box->icon();
        } else if (auto *input = qobject_cast<QInputDialog *>(dialog)) {
            shown.text = input->labelText();
        }
        if (answer)
            answer->click();
        else
            dialog->reject();
    });
    poll.start();
    ask();
    return shown;
}
