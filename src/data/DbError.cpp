/*
 * Keeps the operator's message together with the engine's wording and the failed SQL, and joins
 * the first two only when the engine's text adds something.
 */
#include "data/DbError.h"

DbError::DbError(const QString &message, const QString &databaseText, const QString &statement)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_databaseText(databaseText)
    , m_statement(statement)
{
}

QString DbError::displayText() const
{
    if (m_databaseText.isEmpty() || m_message.contains(m_databaseText))
        return m_message;
    return m_message + QLatin1Char('\n') + m_databaseText;
}
