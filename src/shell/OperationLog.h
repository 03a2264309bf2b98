#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class Db;
class ShellContext;

// One row of 日志表 as the log window lists it.
struct LogEntry
{
    qint64 id = 0;
    QString operatorName;
    QString action;
    QString time; // "YYYY-MM-DD HH:MM:SS"
};

// The journal of what operators did: every logged operation appends one row.
class OperationLog
{
public:
    static QString loginText(); // "登陆系统"
    static QString passwordChangedText(); // "修改密码"
    static QString deleteQuestion(const QString &time);
    static QString deletedMessage();

    static void add(Db &db, const QString &operatorName, const QString &text, const QDateTime &now);

    // Rows from midnight at the start of `from` to midnight at the start of `to`,
    // newest first. Rows of the `to` day itself are outside the range.
    static QList<LogEntry> search(Db &db, const QDate &from, const QDate &to);

    // Deletes `current` after asking. The log window is only opened for
    // administrators; the permission is checked here again so that no other way
    // in deletes a row. Returns true when the row was deleted.
    static bool deleteEntry(ShellContext &context, const std::optional<LogEntry> &current);
};
