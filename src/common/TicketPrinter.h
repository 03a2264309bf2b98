#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <utility>

// A ticket that could not be printed. `message` is what the operator reads: the
// ticket's own text when the port failed, the system's wording otherwise.
class PrintError : public std::runtime_error
{
public:
    explicit PrintError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// Where tickets go: plain lines to the receipt printer's port, or a report
// template filled with the ticket's variables. Which one a ticket takes is the
// ticket's choice (the print mode setting); this only carries the paper out.
class TicketPrinter
{
public:
    using Variables = QList<std::pair<QString, QString>>;

    virtual ~TicketPrinter() = default;

    // Writes `lines` to `port`, one line each. False when the port cannot be
    // opened or the first line cannot be written: nothing came out, and the
    // ticket tells the operator in its own words. A failure on a later line
    // throws PrintError with the system's text.
    virtual bool printLines(const QString &port, const QStringList &lines) = 0;

    // Whether printing a template asks the operator first: as the template's own
    // print option says, or never (a ticket printed in passing).
    enum class PrintDialog
    {
        AsTemplate,
        Off
    };

    // Prints the template `templateFile` (a name beside the program) filled with
    // `variables`. A template that is not there prints nothing. Throws PrintError.
    virtual void printTemplate(const QString &templateFile, const Variables &variables, PrintDialog dialog)
        = 0;
    // Shows the filled template in the print preview, from which the operator
    // prints. A template that is not there shows nothing. Throws PrintError.
    virtual void previewTemplate(const QString &templateFile, const Variables &variables) = 0;
};
