#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>

#include "records/RowChange.h"

#include <optional>

class ShellContext;

// The corrections the record browser offers on one visit: deleting it, and
// changing its charged total, its waived amount or the owner's telephone. Each
// writes its change and its log line in one transaction, and only while the row
// still holds what the operator saw.
namespace RecordCorrections {

inline constexpr QStringView DoneMessage = u"更改成功,请稍候3-5秒钟缓冲,再查询数据.";

// The visit as the grid shows it.
struct Visit
{
    qint64 id = 0;
    QString plate;
    QVariant total; // 总额
    QVariant waived; // 免收金额
    QVariant phone; // 车主电话
};

enum class Outcome
{
    Unchanged, // declined, or an empty or non-digit answer: nothing said, nothing written
    Refused, // a message said why; nothing written
    Done, // written with its log line
};

// An amount typed into a correction's input box.
struct Amount
{
    enum class Check
    {
        Accepted,
        Ignored, // cancelled, empty or not all digits: the correction stops silently
        OutOfRange, // digits, but more than an amount column holds
    };
    Check check = Check::Ignored;
    qint64 value = 0;
    QString text; // the answer without the blanks around it
};
Amount readAmount(const std::optional<QString> &answer);
QString amountOutOfRangeMessage(); // names the largest amount

// For an administrator only: asks for an amount under `prompt`; nullopt, after a
// message where one is due, when nothing is to be written.
std::optional<Amount> askAmount(ShellContext &context, const QString &prompt, Outcome &outcome);

// Writes `value` into `column` of `row` together with the log line `logText`, in
// one transaction, provided the row still holds `shown`; tells the operator how
// it went ("更改成功…" or why nothing was written).
Outcome correct(ShellContext &context, const RowChange::Row &row, const QString &column,
                const QVariant &shown, const QVariant &value, const QString &logText);

Outcome deleteVisit(ShellContext &context, const Visit &visit);
Outcome changeTotal(ShellContext &context, const Visit &visit);
Outcome changeWaived(ShellContext &context, const Visit &visit);
Outcome changePhone(ShellContext &context, const Visit &visit);

QString deleteQuestion(const QString &plate);
QString totalPrompt(const QString &present);
QString waivedPrompt(const QString &present);
QString phonePrompt(); // "请输入车主电话:"

} // namespace RecordCorrections
