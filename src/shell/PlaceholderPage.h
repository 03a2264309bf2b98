#pragma once

#include <QWidget>

class QLabel;

// A page slot of the main window before its page is built: the page's title
// and its shortcut hint, so that navigation already leads somewhere visible.
class PlaceholderPage : public QWidget
{
    Q_OBJECT
public:
    PlaceholderPage(const QString &title, const QString &hint, QWidget *parent = nullptr);

    QString title() const;

private:
    QLabel *m_title;
};
