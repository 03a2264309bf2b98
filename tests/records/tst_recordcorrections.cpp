// The corrections of a visit from the record browser: who may make them, which
// answers are written, the log line and the change together, and a row that
// another station changed or deleted in the meantime.

#include "records/RecordCorrections.h"
#include "shell/ShellFixture.h"

#include <QTest>

using namespace RecordCorrections;

namespace {

using Correction = Outcome (*)(ShellContext &, const Visit &);

// Logged in under the 操作员 role in the permission test, as a user who is not an administrator.
const QString Clerk = QStringLiteral("clerk");

// Inserts one visit with total 15, waived 2 and phone 1380, and returns the new ID. These are the
// values that refused or unchanged rows expect to find afterwards.
qint64 addVisit(Db &db)
{
    return db.insert(
        QStringLiteral("数据表"),
        QStringLiteral("insert into 数据表(车牌号,进入时间,离开时间,总额,免收金额,车主电话) "
                       "values('粤B12345','2024-05-01 08:00:00','2024-05-01 10:00:00',15,2,'1380')"));
}

// The visit as the browser would show it, matching the inserted row. In rowMovedOnMeanwhile the
// database then differs from these shown values (40, 9 and 139 against 15, 2 and 1380).
Visit shownVisit(qint64 id)
{
    return {id, QStringLiteral("粤B12345"), qint64(15), qint64(2), QStringLiteral("1380")};
}

// The column name is spliced into the statement and only the ID is bound, so callers pass only the
// fixed column names of this test. The deletion test relies on the result being invalid once the
// row is gone.
QVariant stored(Db &db, qint64 id, const QString &column)
{
    return db.scalar(QStringLiteral("select %1 from 数据表 where ID = :i").arg(column),
                     {{QStringLiteral(":i"), id}});
}

} // namespace

// Needed so QTest data columns can hold the correction function pointers and Outcome values.
Q_DECLARE_METATYPE(Correction)
Q_DECLARE_METATYPE(Outcome)

class TestRecordCorrections : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a correction, the column it writes, the typed answer (an empty optional means
    // the input box was cancelled), the expected Outcome, the value stored afterwards and the
    // expected log text. An empty log text means no log line.
    void answers_data()
    {
        QTest::addColumn<Correction>("correction");
        QTest::addColumn<QString>("column");
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QVariant>("value"); // stored afterwards
        QTest::addColumn<QString>("log"); // the log line, or none

        // Typed copies are used because QTest checks each streamed value against its column's
        // type, and a bare function name would not have the Correction type.
        const Correction total = changeTotal;
        const Correction waived = changeWaived;
        const Correction phone = changePhone;
        // The padded " 30 " is expected to be trimmed: 30 is stored and 30 appears in the log
        // text.
        QTest::newRow("total") << total << u"总额"_qs << std::optional<QString>(u" 30 "_qs) << Outcome::Done
                               << QVariant(30) << u"更改收费总额 流水号:1 改为 30"_qs;
        QTest::newRow("total, largest 32-bit amount")
            << total << u"总额"_qs << std::optional<QString>(u"2147483647"_qs) << Outcome::Done
            << QVariant(2147483647) << u"更改收费总额 流水号:1 改为 2147483647"_qs;
        // 2147483648 is one past the 32-bit maximum in the row above. The amount is Refused, the
        // stored 15 is kept and no log line is written. A sign, a blank or letters only give
        // Unchanged.
        QTest::newRow("total beyond 32 bits: refused before the log line")
            << total << u"总额"_qs << std::optional<QString>(u"2147483648"_qs) << Outcome::Refused
            << QVariant(15) << QString();
        QTest::newRow("total beyond 64 bits")
            << total << u"总额"_qs << std::optional<QString>(u"99999999999999999999"_qs) << Outcome::Refused
            << QVariant(15) << QString();
        QTest::newRow("total with a sign") << total << u"总额"_qs << std::optional<QString>(u"-5"_qs)
                                           << Outcome::Unchanged << QVariant(15) << QString();
        QTest::newRow("total empty") << total << u"总额"_qs << std::optional<QString>(u"  "_qs)
                                     << Outcome::Unchanged << QVariant(15) << QString();
        QTest::newRow("total cancelled") << total << u"总额"_qs << std::optional<QString>()
                                         << Outcome::Unchanged << QVariant(15) << QString();
        QTest::newRow("waived") << waived << u"免收金额"_qs << std::optional<QString>(u"0"_qs)
                                << Outcome::Done << QVariant(0) << u"更改免收金额 流水号:1 改为 0"_qs;
        QTest::newRow("waived with letters") << waived << u"免收金额"_qs << std::optional<QString>(u"5元"_qs)
                                             << Outcome::Unchanged << QVariant(2) << QString();
        QTest::newRow("phone") << phone << u"车主电话"_qs << std::optional<QString>(u"13800001111"_qs)
                               << Outcome::Done << QVariant(u"13800001111"_qs)
                               << u"修改车主电话 流水号:1 改为 13800001111"_qs;
        QTest::newRow("phone with a hyphen")
            << phone << u"车主电话"_qs << std::optional<QString>(u"0755-1234"_qs) << Outcome::Unchanged
            << QVariant(u"1380"_qs) << QString();
        QTest::newRow("phone with a blank")
            << phone << u"车主电话"_qs << std::optional<QString>(u"0755 1234"_qs) << Outcome::Unchanged
            << QVariant(u"1380"_qs) << QString();
    }

    // After the call, the stored value is compared as text, the log table must hold exactly one
    // line or none, and the last prompt text must match the outcome. Each log line reads
    // user|text|time, with the user and time the fixture supplies.
    void answers()
    {
        QFETCH(Correction, correction);
        QFETCH(QString, column);
        QFETCH(std::optional<QString>, answer);
        QFETCH(Outcome, outcome);
        QFETCH(QVariant, value);
        QFETCH(QString, log);
        ShellFixture f;
        const qint64 id = addVisit(f.db());
        QCOMPARE(id, 1);
        f.prompter.textAnswers = {answer};

        // Each row starts from a fresh fixture, so the inserted visit is always number 1, and the
        // expected log texts ("流水号:1") rely on that.
        QCOMPARE(correction(f.context, shownVisit(id)), outcome);
        QCOMPARE(textOf(stored(f.db(), id, column)), value.toString());
        const QStringList logRows = ShellFixture::logRows(f.db());
        QCOMPARE(logRows.size(), log.isEmpty() ? 0 : 1);
        if (!log.isEmpty())
            QCOMPARE(logRows.first(), u"admin|"_qs + log + u"|2024-05-03 14:07:09"_qs);
        const QStringList texts = f.prompter.texts();
        if (outcome == Outcome::Done)
            QCOMPARE(texts.last(), DoneMessage.toString());
        if (outcome == Outcome::Refused)
            QCOMPARE(texts.last(), amountOutOfRangeMessage());
        // Unchanged answers show only the input box, with no error or success message after it.
        if (outcome == Outcome::Unchanged)
            QCOMPARE(texts.size(), 1); // the input box only
    }

    // Three cancelled answers, one per correction. The amount captions quote the old value from
    // the shown visit (15 and 2), and the phone caption quotes none. Every box starts empty.
    void prompts()
    {
        ShellFixture f;
        const qint64 id = addVisit(f.db());
        f.prompter.textAnswers = {std::nullopt, std::nullopt, std::nullopt};
        changeTotal(f.context, shownVisit(id));
        changeWaived(f.context, shownVisit(id));
        changePhone(f.context, shownVisit(id));
        QCOMPARE(f.prompter.shown.at(0).caption, u"请输入新的总额，原来的为：15"_qs);
        QCOMPARE(f.prompter.shown.at(1).caption, u"请输入新的免收金额，原来的为：2"_qs);
        QCOMPARE(f.prompter.shown.at(2).caption, u"请输入车主电话:"_qs);
        for (const auto &shown : f.prompter.shown)
            QCOMPARE(shown.text, QString());
    }

    // Delete and both money corrections are refused for a clerk. The phone change is still
    // allowed.
    void onlyAdministratorsCorrectMoney_data()
    {
        QTest::addColumn<Correction>("correction");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("delete") << Correction(deleteVisit) << false;
        QTest::newRow("total") << Correction(changeTotal) << false;
        QTest::newRow("waived") << Correction(changeWaived) << false;
        QTest::newRow("phone") << Correction(changePhone) << true;
    }

    // Answers are queued for every path (99 for an input box, true for a confirmation), so a
    // refusal cannot come from a missing answer. A refused correction shows only the no-permission
    // message, writes no log line and leaves the total at 15.
    void onlyAdministratorsCorrectMoney()
    {
        QFETCH(Correction, correction);
        QFETCH(bool, allowed);
        ShellFixture f;
        f.logInAs(Clerk, QStringLiteral("操作员"));
        const qint64 id = addVisit(f.db());
        f.prompter.textAnswers = {u"99"_qs};
        f.prompter.answers = {true};
        const Outcome outcome = correction(f.context, shownVisit(id));
        if (allowed) {
            QCOMPARE(outcome, Outcome::Done);
            QCOMPARE(ShellFixture::logRows(f.db()).size(), 1);
        } else {
            QCOMPARE(outcome, Outcome::Refused);
            QCOMPARE(f.prompter.texts(), QStringList {Session::noPermissionMessage()});
            QVERIFY(ShellFixture::logRows(f.db()).isEmpty());
            QCOMPARE(stored(f.db(), id, u"总额"_qs).toLongLong(), 15);
        }
    }

    // The queued answers decline the first confirmation and accept the second. The first call
    // leaves the row and the log untouched. The second removes the row and writes one log line
    // naming the plate and serial. The confirmation box names the plate and uses a warning icon
    // under 提示.
    void deletion()
    {
        ShellFixture f;
        const qint64 id = addVisit(f.db());
        f.prompter.answers = {false, true};
        QCOMPARE(deleteVisit(f.context, shownVisit(id)), Outcome::Unchanged);
        QCOMPARE(stored(f.db(), id, u"车牌号"_qs).toString(), u"粤B12345"_qs);
        QVERIFY(ShellFixture::logRows(f.db()).isEmpty());

        QCOMPARE(deleteVisit(f.context, shownVisit(id)), Outcome::Done);
        QVERIFY(!stored(f.db(), id, u"车牌号"_qs).isValid());
        QCOMPARE(ShellFixture::logRows(f.db()),
                 QStringList {u"admin|删除记录:车牌号粤B12345，流水号：1|2024-05-03 14:07:09"_qs});
        QCOMPARE(f.prompter.shown.first().text, u"确认要删除该数据记录吗？车牌号：粤B12345"_qs);
        QCOMPARE(f.prompter.shown.first().caption, u"提示"_qs);
        QCOMPARE(f.prompter.shown.first().icon, Prompter::Icon::Warning);
    }

    // Another station got there first: a clear message, no log line, and never "更改成功".
    void rowMovedOnMeanwhile_data()
    {
        // Deleting from 数据表 removes the only row. The update changes all three correctable
        // columns, so each correction meets a changed value, and the expected message names the
        // column and its new stored value.
        QTest::addColumn<Correction>("correction");
        QTest::addColumn<QString>("otherStation"); // what the other station did
        QTest::addColumn<QString>("message");
        const QString deleted = u"delete from 数据表"_qs;
        const QString changed = u"update 数据表 set 总额 = 40, 免收金额 = 9, 车主电话 = '139'"_qs;
        QTest::newRow("total, row deleted") << Correction(changeTotal) << deleted << RowChange::goneMessage();
        QTest::newRow("total, row changed")
            << Correction(changeTotal) << changed << RowChange::changedMessage(u"总额"_qs, u"40"_qs);
        QTest::newRow("waived, row changed")
            << Correction(changeWaived) << changed << RowChange::changedMessage(u"免收金额"_qs, u"9"_qs);
        QTest::newRow("phone, row deleted") << Correction(changePhone) << deleted << RowChange::goneMessage();
        QTest::newRow("phone, row changed")
            << Correction(changePhone) << changed << RowChange::changedMessage(u"车主电话"_qs, u"139"_qs);
        QTest::newRow("delete, row deleted")
            << Correction(deleteVisit) << deleted << RowChange::goneMessage();
    }

    // The other station's statement runs on a separate connection before the correction, while the
    // visit is still shown with its old values. The correction must then refuse, end on the given
    // message, never show DoneMessage and write no log line.
    void rowMovedOnMeanwhile()
    {
        QFETCH(Correction, correction);
        QFETCH(QString, otherStation);
        QFETCH(QString, message);
        ShellFixture f;
        const qint64 id = addVisit(f.db());
        f.newConnection()->execute(otherStation);
        f.prompter.textAnswers = {u"77"_qs};
        f.prompter.answers = {true};

        QCOMPARE(correction(f.context, shownVisit(id)), Outcome::Refused);
        QCOMPARE(f.prompter.texts().last(), message);
        QVERIFY(!f.prompter.texts().contains(DoneMessage.toString()));
        QVERIFY(ShellFixture::logRows(f.db()).isEmpty());
    }

    // The change and its log line are one: when the change cannot be written, the
    // log line goes too.
    void logLineGoesWithAFailedChange()
    {
        // The correction is expected to throw DbError out of changePhone. The catch swallows it so
        // the checks after it can show that the log line was undone with the change and that the
        // phone is still 1380.
        ShellFixture f;
        const qint64 id = addVisit(f.db());
        // The phone column refuses more than 255 characters, after the log line is written.
        f.prompter.textAnswers = {QString(300, u'1')};
        try {
            changePhone(f.context, shownVisit(id));
            QFAIL("an over-long telephone was stored");
        } catch (const DbError &) {
        }
        QVERIFY(ShellFixture::logRows(f.db()).isEmpty());
        QCOMPARE(stored(f.db(), id, u"车主电话"_qs).toString(), u"1380"_qs);
    }
};

// No widgets are used, so a GUI-less test application is enough.
QTEST_GUILESS_MAIN(TestRecordCorrections)
#include "tst_recordcorrections.moc"
