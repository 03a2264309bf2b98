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

    // Shows the template `templateFile` (beside the program) filled with
    // `variables` in the print preview. Throws PrintError.
    virtual void previewTemplate(const QString &templateFile, const Variables &variables) = 0;
};
