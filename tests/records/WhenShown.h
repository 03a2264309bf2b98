#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Handles the next modal window of type `Window` once it shows (a file dialog, a
// print preview), from inside the event loop that the code under test runs for it.
template<typename Window>
void whenShown(std::function<void(Window *)> handle)
{
    auto *poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, handle] {
        auto *window = qobject_cast<Window *>(QApplication::activeModalWidget());
        if (!window || !window->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        handle(window);
    });
    poll->start();
}
