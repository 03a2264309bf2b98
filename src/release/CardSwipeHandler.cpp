/*
 * Connects the main window's key stream to CardSwipe and acts on its outcome. Non-Enter keys feed
 * the buffer and pass on. On Enter, CardSwipe decides, and this class switches the window's page:
 * the release page for a vehicle in the lot, and the entry road set by setEntry() for a vehicle
 * outside. Lookup failures become a warning rather than an exception.
 */
#include "release/CardSwipeHandler.h"

#include "common/Prompter.h"
#include "data/DbError.h"
#include "release/ReleasePage.h"
#include "shell/ShellContext.h"
#include "shell/TForm1.h"

#include <QKeyEvent>
#include <QWidget>

CardSwipeHandler::CardSwipeHandler(ShellContext &context, TForm1 &window, ReleasePage &releasePage,
                                   QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_window(window)
    , m_releasePage(releasePage)
{
}

void CardSwipeHandler::setEntry(QWidget *entryCardField, EntryRegistration registerEntering)
{
    // Kept in a QPointer, so a destroyed field reads as null and the focus check below is skipped.
    m_entryCardField = entryCardField;
    m_registerEntering = std::move(registerEntering);
}

bool CardSwipeHandler::keyPressed(const QKeyEvent &key)
{
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) {
        m_swipe.typed(key.text());
        // False lets the key reach the focused field as usual.
        return false;
    }
    // Read before anything below can move the focus.
    const bool inEntryField = m_entryCardField && m_entryCardField->hasFocus();
    const Prompter::AskingWindow asking(m_context.prompter(), &m_window);
    CardSwipe::Outcome outcome;
    try {
        outcome = m_swipe.enterPressed(m_context, inEntryField);
    } catch (const DbError &error) {
        m_context.prompter().warn(error.displayText());
        // False lets the Enter go on to the focused field.
        return false;
    }
    switch (outcome.action) {
    case CardSwipe::Action::Release:
        m_window.open(Navigation::Target::Release);
        m_releasePage.swipeRelease(outcome.card);
        return true;
    case CardSwipe::Action::Enter:
        // With no entry road set, the swipe does nothing and the key passes on.
        if (!m_registerEntering)
            return false;
        m_window.open(Navigation::Target::Entry);
        m_registerEntering(outcome.card);
        // After registering, the window moves on to the in-lot page.
        m_window.open(Navigation::Target::InLot);
        // True keeps the focused field from acting on the same Enter.
        return true;
    case CardSwipe::Action::Ignored:
    case CardSwipe::Action::OffShift:
    case CardSwipe::Action::LeftToEntryField:
        break;
    }
    return false;
}
