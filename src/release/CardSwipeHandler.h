#pragma once

#include "release/CardSwipe.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QWidget;
class ReleasePage;
class ShellContext;
class TForm1;

// The card reader at the main window: every key typed in the window comes here
// first (TForm1's key watcher). Enter after a monthly card's number releases the
// card's vehicle from the lot (one question) or registers it entering (none);
// anything else typed goes on to its field untouched.
class CardSwipeHandler : public QObject
{
    Q_OBJECT
public:
    // Registers the card's vehicle entering on the entry page, without a question:
    // the card into the entry page's card field, the page filled from the card,
    // the card's category chosen, the registration run.
    using EntryRegistration = std::function<void(const CardSwipe::Card &card)>;

    CardSwipeHandler(ShellContext &context, TForm1 &window, ReleasePage &releasePage,
                     QObject *parent = nullptr);

    // The entry page's card field, which takes a card read into it itself, and
    // the entry road for a card whose vehicle is outside.
    void setEntry(QWidget *entryCardField, EntryRegistration registerEntering);

    // True when the key was taken: Enter that released or registered a vehicle
    // (the field that had the focus does not load the card a second time).
    bool keyPressed(const QKeyEvent &key);

    const CardSwipe &swipe() const { return m_swipe; }

private:
    ShellContext &m_context;
    TForm1 &m_window;
    ReleasePage &m_releasePage;
    QPointer<QWidget> m_entryCardField;
    EntryRegistration m_registerEntering;
    CardSwipe m_swipe;
};
