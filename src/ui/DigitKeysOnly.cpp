/*
 * Rejects any key press whose typed text holds a character outside 0–9, and lets every other event
 * through.
 */
#include "ui/DigitKeysOnly.h"

#include <QKeyEvent>

bool DigitKeysOnly::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    // Key presses with empty text are let through without going to the base filter.
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return true;
    }
    return false;
}
