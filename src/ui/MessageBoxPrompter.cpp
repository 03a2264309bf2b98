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

// While a box is up, the pointer is an arrow, also in the middle of work that
// shows the busy cursor (a box reports its end, or asks on the way).
class ArrowWhileAsking
{
public:
    ArrowWhileAsking()
        : m_busy(QApplication::overrideCursor() != nullptr)
    {
        if (m_busy)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~ArrowWhileAsking()
    {
        if (m_busy)
            QApplication::restoreOverrideCursor();
    }
    ArrowWhileAsking(const ArrowWhileAsking &) = delete;
    ArrowWhileAsking &operator=(const ArrowWhileAsking &) = delete;

private:
    const bool m_busy;
};

QMessageBox::StandardButton run(QWidget *parent, QMessageBox::Icon icon, const QString &caption,
                                const QString &text, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton)
{
    const ArrowWhileAsking arrow;
    QMessageBox box(icon, caption, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

} // namespace

QWidget *MessageBoxPrompter::parentWindow() const
{
    // A hidden window (the login once it is done) cannot carry a box.
    auto *asking = qobject_cast<QWidget *>(askingWindow());
    if (asking && asking->isVisible())
        return asking->window();
    return QApplication::activeWindow();
}

void MessageBoxPrompter::inform(const QString &text, const QString &caption)
{
    run(parentWindow(), QMessageBox::Information, captionOrTitle(caption), text, QMessageBox::Ok,
        QMessageBox::Ok);
}

void MessageBoxPrompter::warn(const QString &text, const QString &caption)
{
    run(parentWindow(), QMessageBox::Warning, captionOrTitle(caption), text, QMessageBox::Ok,
        QMessageBox::Ok);
}

bool MessageBoxPrompter::askYesNo(const QString &text, Icon icon, const QString &caption)
{
    // No is the default: an Enter typed ahead by a card reader must not confirm anything.
    return run(parentWindow(), boxIcon(icon), captionOrTitle(caption), text,
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

bool MessageBoxPrompter::askOkCancel(const QString &text, const QString &caption)
{
    return run(parentWindow(), QMessageBox::Question, captionOrTitle(caption), text,
               QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
        == QMessageBox::Ok;
}

std::optional<QString> MessageBoxPrompter::askText(const QString &caption, const QString &label,
                                                   bool password)
{
    bool ok = false;
    const ArrowWhileAsking arrow;
    const QString text
        = QInputDialog::getText(parentWindow(), captionOrTitle(caption), label,
                                password ? QLineEdit::Password : QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return text;
}
