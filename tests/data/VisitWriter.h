#pragma once

#include "data/Db.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTextStream>

// Another station, as a second process of the test program: each of its
// transactions stores a visit (plate "京B<n>") and the log row that goes with it,
// until the file `stop` appears. It prints "ok <visits stored>".
namespace VisitWriter {

constexpr char Option[] = "--visit-writer";

inline int run(const QStringList &arguments)
{
    QTextStream out(stdout);
    try {
        std::unique_ptr<Db> db = Db::open(arguments.value(0), arguments.value(1));
        const QString stop = arguments.value(2);
        int visits = 0;
        while (!QFile::exists(stop)) {
            Transaction transaction = db->transaction();
            db->execute(QStringLiteral("insert into 数据表(车牌号, 录入员) values(:p, '乙')"),
                        {{QStringLiteral(":p"), QStringLiteral("京B%1").arg(visits)}});
            db->execute(QStringLiteral("insert into 日志表(操作员, 操作) values('乙', :a)"),
                        {{QStringLiteral(":a"), QStringLiteral("登记 京B%1").arg(visits)}});
            transaction.commit();
            ++visits;
        }
        out << "ok " << visits << Qt::endl;
        return 0;
    } catch (const DbError &error) {
        out << "error " << error.displayText().simplified() << Qt::endl;
        return 1;
    }
}

// Starts the station on `target`; finish() stops it and returns how many visits it stored.
class Station
{
public:
    Station(const QString &target, const QString &password, QString stop)
        : m_stop(std::move(stop))
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QString::fromLatin1(Option), target, password, m_stop});
    }
    ~Station()
    {
        if (m_process.state() != QProcess::NotRunning) {
            QFile(m_stop).open(QIODevice::WriteOnly);
            if (!m_process.waitForFinished(30000))
                m_process.kill();
        }
    }
    // "ok <visits>" or what went wrong.
    QString finish()
    {
        QFile(m_stop).open(QIODevice::WriteOnly);
        if (!m_process.waitForFinished(60000))
            return QStringLiteral("error: still running");
        return QString::fromUtf8(m_process.readAllStandardOutput()).trimmed();
    }

private:
    QString m_stop;
    QProcess m_process;
};

} // namespace VisitWriter
