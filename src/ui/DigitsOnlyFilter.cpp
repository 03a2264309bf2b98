#include "ui/DigitsOnlyFilter.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

void DigitsOnlyFilter::install(QLineEdit *box)
{
    box->installEventFilter(new DigitsOnlyFilter(box));
    // Pasted text is no typed key: the validator keeps letters out of it too.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
}

bool DigitsOnlyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Backspace)
        return true;
    // Shortcuts (Ctrl+A, Ctrl+V, ...) and the keys that carry control characters
    // (Tab, Enter, Esc) do their work; only printed characters other than digits
    // are refused.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    for (const QChar c : key->text()) {
        if (c.isPrint() && (c < u'0' || c > u'9'))
            return true;
    }
    return false;
}
