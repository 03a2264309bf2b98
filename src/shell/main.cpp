#include "common/Clock.h"
#include "common/DeviceTicketPrinter.h"
#include "data/AppConfig.h"
#include "records/StatisticsPage.h"
#include "records/TPubDateSearch.h"
#include "records/TShowSQLTable.h"
#include "shell/ClockSync.h"
#include "shell/ShellContext.h"
#include "shell/ShellRequests.h"
#include "shell/SingleInstance.h"
#include "shell/SystemClockSetter.h"
#include "shell/TChangePWSForm.h"
#include "shell/TForm1.h"
#include "shell/TLogForm.h"
#include "shell/TLoginForm.h"
#include "shifts/SettlementPage.h"
#include "ui/MessageBoxPrompter.h"
#include "ui/QtTranslation.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("carpark"));
    QApplication::setApplicationVersion(QStringLiteral(CARPARK_VERSION));
    // Deliberately no display name: the platform would append it to every
    // window's caption. The application's title is the messages' caption.

    QtTranslation::installChinese(app);
    // The main window's close ends the run, also while other windows are open.
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption home(QStringLiteral("home"),
                                  QStringLiteral("程序文件夹（Path.INI、数据库、images 所在）"),
                                  QStringLiteral("DIR"));
    parser.addOption(home);
    parser.process(app);
    if (parser.isSet(home))
        AppConfig::setProgramDirOverride(parser.value(home));

    SingleInstance instance;
    if (!instance.acquire()) {
        QMessageBox box(QMessageBox::NoIcon, SingleInstance::alreadyRunningCaption(),
                        SingleInstance::alreadyRunningMessage(), QMessageBox::Ok);
        box.exec();
        return 0;
    }

    MessageBoxPrompter prompter;
    prompter.setApplicationTitle(TLoginForm::initialTitle());
    SystemClock clock;
    SystemClockSetter clockSetter;
    ClockSync clockSync(clockSetter);
    ShellContext context(prompter, clock);
    DeviceTicketPrinter ticketPrinter;

    // Every window is created once and lives for the whole run.
    TForm1 mainWindow(context);
    TLoginForm loginWindow(context, mainWindow, clockSync);
    TLogForm logWindow(context);
    TChangePWSForm passwordWindow(context);
    TShowSQLTable queryResultWindow(context);
    TPubDateSearch combinedQueryWindow(context);
    mainWindow.setWindow(Navigation::Target::OperationLog, &logWindow);
    mainWindow.setPasswordWindow(&passwordWindow);
    mainWindow.setPage(TForm1::Page::Settlement, new SettlementPage(context, ticketPrinter));
    mainWindow.setPage(TForm1::Page::Statistics, new StatisticsPage(context));

    QObject::connect(&context.requests(), &ShellRequests::queryResultRequested, &queryResultWindow,
                     &TShowSQLTable::showQuery);
    QObject::connect(&context.requests(), &ShellRequests::combinedQueryRequested, &combinedQueryWindow,
                     &TPubDateSearch::showCombined);
    QObject::connect(&context.requests(), &ShellRequests::operatorTakingsRequested, &combinedQueryWindow,
                     [&] { combinedQueryWindow.showReport(CombinedQuery::Grouping::ByOperator); });
    QObject::connect(&context.requests(), &ShellRequests::vehicleTypeTakingsRequested, &combinedQueryWindow,
                     [&] { combinedQueryWindow.showReport(CombinedQuery::Grouping::ByVehicleType); });
    QObject::connect(&loginWindow, &TLoginForm::closed, &mainWindow, &QWidget::close);
    QObject::connect(&mainWindow, &TForm1::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);

    loginWindow.show();
    return QApplication::exec();
}
