#pragma once

#include <QObject>

// Installed on an edit: typed characters other than the digits 0–9 are dropped,
// Backspace and the control keys' characters among them. Keys that type nothing
// (arrows, Delete) pass.
class DigitKeysOnly : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
