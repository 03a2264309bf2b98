#pragma once

#include "shell/ShellPart.h"
#include "shifts/SettlementForm.h"
#include "shifts/ShiftDetails.h"

#include <QWidget>

class QCheckBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class ShellContext;
class TicketPrinter;

// 〖下班结算〗: the takings of the operator's open shift, computed each time the
// page is opened, the clock-out and the three detail lists. The lists open in
// the query result window through the shell's requests; a completed clock-out
// asks the frame to close the main window.
class SettlementPage : public QWidget, public ShellPart
{
    Q_OBJECT
public:
    SettlementPage(ShellContext &context, TicketPrinter &printer, QWidget *parent = nullptr);

    void opened(Opening how) override;

    // The takings computation (xiaban) into the page.
    void compute();
    const SettlementForm &form() const { return m_form; }

private:
    QLineEdit *addField(QFormLayout *layout, const char *name, const QString &caption);
    void showForm();
    void clockOut();
    void showDetails(ShiftDetails::Kind kind);

    ShellContext &m_context;
    TicketPrinter &m_printer;
    SettlementForm m_form;

    QLineEdit *m_shiftOperator = nullptr;
    QLineEdit *m_shiftStart = nullptr;
    QLineEdit *m_releaseTakings = nullptr;
    QLineEdit *m_monthlyFeeTakings = nullptr;
    QLineEdit *m_rechargeTakings = nullptr;
    QLineEdit *m_totalTakings = nullptr;
    QCheckBox *m_printTicket = nullptr;
};
