#pragma once

#include "records/GridQuery.h"
#include "records/RecordCorrections.h"

#include <QDate>
#include <QStringList>
#include <QStringView>

#include <optional>

class ShellContext;

// What the clock-in and clock-out stored, listed again: the settlements (结算表)
// in a date window, for all operators or one, with an administrator's adjustment
// of a settlement's total, and the duty rows (上班表) in a date window.
namespace ShiftRecords {

inline constexpr QStringView SettlementTitle = u"〖结算记录〗";
inline constexpr QStringView DutyTitle = u"〖值班记录〗";
inline constexpr QStringView DateSeparator = u"到";
inline constexpr QStringView OperatorLabel = u"结算员：";
inline constexpr QStringView AllOperators = u"全部";
inline constexpr QStringView QueryButton = u"开始查询";
inline constexpr QStringView PreviewButton = u"打印预览";
inline constexpr QStringView ExportButton = u"导出EXCEL";
inline constexpr QStringView AdjustButton = u"调整所选记录的总额";
inline constexpr QStringView CountDesignText = u"数据总数";
inline constexpr QStringView ChooseOperatorMessage = u"请选择结算员";
inline constexpr QStringView AdjustPrompt = u"请输入新总额!";
inline constexpr QStringView SettlementPrintTitle = u"结算明细";
inline constexpr QStringView SettlementFileName = u"结算记录";
inline constexpr QStringView DutyPrintTitle = u"值班记录表";
inline constexpr QStringView DutyFileName = u"值班记录表";

// "全部" and then every account, in the order the accounts were loaded.
QStringList operatorChoices(const QStringList &accounts);

// The settlements from 00:00 of `from` to 00:00 of `to`, newest first, of
// `operatorText` or of everyone for "全部"; nullopt when no operator is chosen
// (the page says ChooseOperatorMessage).
std::optional<GridQuery> settlementQuery(const QString &operatorText, QDate from, QDate to);
// "小计：" under 收费次数, the sum of 总额.
QList<GridFooter> settlementFooters();

// The duty rows that began from 00:00 of `from` to 00:00 of `to`, newest first.
GridQuery dutyQuery(QDate from, QDate to);

// "共 [ " + rows + " ] 条"
QString countText(qint64 rows);

// Asks an administrator for the new total of the settlement `number`, whose
// grid shows `shownTotal`, and writes it with its log line in one transaction.
RecordCorrections::Outcome adjustTotal(ShellContext &context, qint64 number, const QVariant &shownTotal);
QString adjustLogText(qint64 number, const QString &previous, const QString &answer);

} // namespace ShiftRecords
