#include "admin/TSetForm.h"
#include "cards/TMemberForm.h"
#include "cards/TZThuman_Form.h"
#include "charging/SystemTicketPrinter.h"
#include "charging/TicketTemplateCustomizer.h"
#include "common/Clock.h"
#include "data/AppConfig.h"
#include "records/RecordsPage.h"
#include "entry/EntryPage.h"
#include "records/InLotPage.h"
#include "records/StatisticsPage.h"
#include "records/TPubDateSearch.h"
#include "records/TShowSQLTable.h"
#include "release/CardSwipeHandler.h"
#include "release/ReleasePage.h"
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
#include "shifts/ShiftRecordsPage.h"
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
    SystemTicketPrinter ticketPrinter;

    // Every window is created once and lives for the whole run.
    TForm1 mainWindow(context);
    TLoginForm loginWindow(context, mainWindow, clockSync);
    TLogForm logWindow(context);
    TChangePWSForm passwordWindow(context);
    TShowSQLTable queryResultWindow(context);
    TSetForm settingsWindow(context);
    TPubDateSearch combinedQueryWindow(context);
    mainWindow.setWindow(Navigation::Target::OperationLog, &logWindow);
    mainWindow.setWindow(Navigation::Target::SystemSettings, &settingsWindow);
    TMemberForm cardWindow(context);
    TZThuman_Form pasteWindow(context);
    mainWindow.setWindow(Navigation::Target::MonthlyCards, &cardWindow);
    mainWindow.setWindow(Navigation::Target::PasteImport, &pasteWindow);
    mainWindow.setPasswordWindow(&passwordWindow);
    loginWindow.setPasswordWindow(&passwordWindow);
    mainWindow.setPage(TForm1::Page::Settlement, new SettlementPage(context, ticketPrinter));
    auto *recordsPage = new RecordsPage(context);
    mainWindow.setPage(TForm1::Page::Records, recordsPage);
    mainWindow.setPage(TForm1::Page::SettlementRecords,
                       new ShiftRecordsPage(context, ShiftRecordsPage::Kind::Settlements));
    mainWindow.setPage(TForm1::Page::DutyRecords,
                       new ShiftRecordsPage(context, ShiftRecordsPage::Kind::Duties));
    auto *entryPage = new EntryPage(context, ticketPrinter);
    mainWindow.setPage(TForm1::Page::Entry, entryPage);
    auto *inLotPage = new InLotPage(context);
    mainWindow.setPage(TForm1::Page::InLot, inLotPage);
    auto *releasePage = new ReleasePage(context);
    mainWindow.setPage(TForm1::Page::Release, releasePage);

    // The card reader types into the main window: its keys come to the swipe first.
    CardSwipeHandler cardSwipe(context, mainWindow, *releasePage);
    mainWindow.setKeyWatcher([&cardSwipe](const QKeyEvent &key) { return cardSwipe.keyPressed(key); });
    QObject::connect(&context.requests(), &ShellRequests::releaseRequested, releasePage,
                     [&mainWindow, releasePage](const QString &serialNo) {
                         mainWindow.open(Navigation::Target::Release);
                         releasePage->loadVisit(serialNo);
                     });
    QObject::connect(releasePage, &ReleasePage::mainWindowCaptionRequested, &mainWindow,
                     &QWidget::setWindowTitle);
    QObject::connect(releasePage, &ReleasePage::inLotListRequested, &mainWindow,
                     [&mainWindow] { mainWindow.open(Navigation::Target::InLot); });

    QObject::connect(&context.requests(), &ShellRequests::queryResultRequested, &queryResultWindow,
                     &TShowSQLTable::showQuery);
    QObject::connect(&mainWindow, &TForm1::closing, recordsPage, &RecordsPage::saveLayout);
    QObject::connect(&cardWindow, &TMemberForm::cardsChanged, &mainWindow, &TForm1::showExpiringCards);
    QObject::connect(&pasteWindow, &TZThuman_Form::cardsChanged, &mainWindow, &TForm1::showExpiringCards);
    QObject::connect(&context.requests(), &ShellRequests::ticketTemplatesRequested, &mainWindow,
                     [&] { TicketTemplateCustomizer::customize(context, &mainWindow); });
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
