#pragma once

#include <QString>
#include <stdexcept>

// The one error channel of the logic layer. `message` is what the operator reads
// (Chinese, or the database's own text); `databaseText` is the engine's wording and
// `statement` the SQL that failed, both kept for the caller that wants to show more.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message, const QString &databaseText = {}, const QString &statement = {});

    const QString &message() const { return m_message; }
    const QString &databaseText() const { return m_databaseText; }
    const QString &statement() const { return m_statement; }

    // What a message box shows: the message, then the engine's text when it adds anything.
    QString displayText() const;

private:
    QString m_message;
    QString m_databaseText;
    QString m_statement;
};
