#pragma once

#include <QObject>

class QLineEdit;

// Makes a text box take typed digits only: every other typed character is
// discarded, the backspace included, as the boxes of whole numbers always did.
// Keys that type nothing (the arrows, Delete) still work.
class DigitsOnlyFilter : public QObject
{
    Q_OBJECT
public:
    // The filter belongs to the box.
    static void install(QLineEdit *box);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
