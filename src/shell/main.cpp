/*
 * Starts the car park program. It sets up the application and its command line, refuses a second
 * running copy, then builds every window, page and device once on main's stack and connects them
 * before showing the login window. Most work is asked for through the ShellRequests object of
 * ShellContext: pages emit its signals and the handlers here carry the work out. The run ends when
 * the main window emits finished, which quits the event loop through a queued connection, and the
 * login window's closed signal closes the main window.
 */
#include "admin/AdminCommands.h"
#include "admin/HistoryClearing.h"
#include "admin/TSetForm.h"
#include "cards/TMemberForm.h"
#include "cards/TZThuman_Form.h"
#include "charging/Announcement.h"
#include "charging/ChargeTicket.h"
#include "charging/EntryTicket.h"
#include "charging/SystemTicketPrinter.h"
#include "charging/TicketTemplateCustomizer.h"
#include "common/Clock.h"
#include "common/TicketPrinter.h"
#include "data/AppConfig.h"
#include "entry/EntryPage.h"
#include "entry/PhotoCapture.h"
#include "media/QtCaptureDevice.h"
#include "media/QtSoundPlayer.h"
#include "media/SaneScanner.h"
#include "records/InLotPage.h"
#include "records/RecordsPage.h"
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
#include "ui/BusyCursor.h"
#include "ui/MessageBoxPrompter.h"
#include "ui/QtTranslation.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QLineEdit>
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

    // --home DIR names the folder holding Path.INI, the database and images. The override is set
    // here, before AppConfig::programDir() is read further down.
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption home(QStringLiteral("home"),
                                  QStringLiteral("程序文件夹（Path.INI、数据库、images 所在）"),
                                  QStringLiteral("DIR"));
    parser.addOption(home);
    // process() answers --help and --version itself and ends the program for them, and also for an
    // unknown option.
    parser.process(app);
    if (parser.isSet(home))
        AppConfig::setProgramDirOverride(parser.value(home));

    SingleInstance instance;
    // A second copy only shows this box and returns 0, before any window or device exists.
    if (!instance.acquire()) {
        QMessageBox box(QMessageBox::NoIcon, SingleInstance::alreadyRunningCaption(),
                        SingleInstance::alreadyRunningMessage(), QMessageBox::Ok);
        box.exec();
        return 0;
    }

    MessageBoxPrompter prompter;
    // The prompter's message boxes take the login window's initial title as their caption.
    prompter.setApplicationTitle(TLoginForm::initialTitle());
    SystemClock clock;
    SystemClockSetter clockSetter;
    // ClockSync works through clockSetter. Both are locals of main, so the setter lives as long as
    // ClockSync does.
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
    // setWindow registers the separate windows the main window opens for a navigation target. The
    // pages below are created with new and handed over through setPage.
    mainWindow.setWindow(Navigation::Target::OperationLog, &logWindow);
    mainWindow.setWindow(Navigation::Target::SystemSettings, &settingsWindow);
    TMemberForm cardWindow(context);
    TZThuman_Form pasteWindow(context);
    mainWindow.setWindow(Navigation::Target::MonthlyCards, &cardWindow);
    mainWindow.setWindow(Navigation::Target::PasteImport, &pasteWindow);
    // The main window and the login window share the one password window.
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
    // Each key the main window receives goes first to cardSwipe.keyPressed, and the main window
    // gets its result back.
    mainWindow.setKeyWatcher([&cardSwipe](const QKeyEvent &key) { return cardSwipe.keyPressed(key); });
    // A release request switches the main window to the release page first and only then loads the
    // visit of the given serial number. Because releasePage is the context object, the connection
    // ends if the page is destroyed.
    QObject::connect(&context.requests(), &ShellRequests::releaseRequested, releasePage,
                     [&mainWindow, releasePage](const QString &serialNo) {
                         mainWindow.open(Navigation::Target::Release);
                         releasePage->loadVisit(serialNo);
                     });
    QObject::connect(releasePage, &ReleasePage::mainWindowCaptionRequested, &mainWindow,
                     &QWidget::setWindowTitle);
    QObject::connect(releasePage, &ReleasePage::inLotListRequested, &mainWindow,
                     [&mainWindow] { mainWindow.open(Navigation::Target::InLot); });

    // Every query sent through queryResultRequested, the shift detail lists among them, opens in
    // this one query result window.
    QObject::connect(&context.requests(), &ShellRequests::queryResultRequested, &queryResultWindow,
                     &TShowSQLTable::showQuery);
    // The records page saves its grid layout as the main window closes.
    QObject::connect(&mainWindow, &TForm1::closing, recordsPage, &RecordsPage::saveLayout);
    // A change of cards in either card window refreshes the main window's list of expiring cards.
    QObject::connect(&cardWindow, &TMemberForm::cardsChanged, &mainWindow, &TForm1::showExpiringCards);
    QObject::connect(&pasteWindow, &TZThuman_Form::cardsChanged, &mainWindow, &TForm1::showExpiringCards);
    QObject::connect(&context.requests(), &ShellRequests::ticketTemplatesRequested, &mainWindow,
                     [&] { TicketTemplateCustomizer::customize(context, &mainWindow); });
    mainWindow.setPage(TForm1::Page::Statistics, new StatisticsPage(context));

    QObject::connect(&context.requests(), &ShellRequests::combinedQueryRequested, &combinedQueryWindow,
                     &TPubDateSearch::showCombined);
    // Both takings reports open in the combined query window and differ only in their grouping.
    QObject::connect(&context.requests(), &ShellRequests::operatorTakingsRequested, &combinedQueryWindow,
                     [&] { combinedQueryWindow.showReport(CombinedQuery::Grouping::ByOperator); });
    QObject::connect(&context.requests(), &ShellRequests::vehicleTypeTakingsRequested, &combinedQueryWindow,
                     [&] { combinedQueryWindow.showReport(CombinedQuery::Grouping::ByVehicleType); });
    // The photo of an arriving vehicle: the camera's picture lies over the entry
    // page's frame; the devices are looked for once the window is up.
    const QString programDir = AppConfig::programDir();
    QtCaptureDevice camera;
    // The camera is bound to the entry page's photo frame now. The devices themselves are looked
    // up by photos.prepare() when the main window's startup timer fires.
    camera.prepare(entryPage->photoFrame());
    SaneScanner scanner;
    PhotoCapture photos(prompter, camera, scanner, programDir);
    QObject::connect(&mainWindow, &TForm1::startupTimerFired, &photos, [&photos] { photos.prepare(); });
    // Each scan uses the capture device in the session settings as they are at the time of the
    // request.
    QObject::connect(entryPage, &EntryPage::scanRequested, &photos,
                     [&] { photos.take(context.session().settings.captureDevice); });
    QObject::connect(&photos, &PhotoCapture::photoTaken, entryPage, &EntryPage::photoTaken);

    // The amount spoken after "放行", and the release page's tickets.
    QtSoundPlayer loudspeaker;
    // The sound files are looked for in the wav folder under the program folder.
    Announcement announcement(loudspeaker, prompter, programDir + QStringLiteral("/wav"));
    QObject::connect(releasePage, &ReleasePage::announcementDue, &announcement, &Announcement::announce);
    // Runs one print call and turns a PrintError into a warning box, so the slot does not end with
    // that exception. Any other exception passes through.
    auto printing = [&prompter](const auto &print) {
        try {
            print();
        } catch (const PrintError &e) {
            prompter.warn(e.message());
        }
    };
    // The charge ticket is printed from the confirmed form and box, together with the release's
    // trail for that form's serial number.
    QObject::connect(releasePage, &ReleasePage::chargeTicketDue, releasePage,
                     [&](const ReleaseForm &form, const ConfirmBox &box) {
                         printing([&] {
                             ChargeTicket::print(ticketPrinter, context.session(), clock, form, box,
                                                 releasePage->release().trailFor(form.serialNo));
                         });
                     });
    // An entry ticket can be printed again from the release page, using the release's current box.
    QObject::connect(releasePage, &ReleasePage::entryTicketRequested, releasePage,
                     [&](const ReleaseForm &form) {
                         printing([&] {
                             EntryTicket::printFromRelease(ticketPrinter, context.session(), clock, form,
                                                           releasePage->release().box());
                         });
                     });
    // A card outside the lot is registered as entering on the entry page.
    cardSwipe.setEntry(entryPage->cardNoField(), [entryPage](const CardSwipe::Card &card) {
        // The order matters: the page is first readied as on a navigation opening, then receives
        // the card number, then registers the vehicle.
        entryPage->opened(ShellPart::Opening::Navigation);
        entryPage->putCard(card.cardNo);
        entryPage->registerVehicle();
    });

    // The administration's operations.
    // A backup copies the whole database and an upgrade may index a million visits:
    // the busy cursor shows meanwhile (the boxes they open show the arrow).
    QObject::connect(&context.requests(), &ShellRequests::backupRequested, &mainWindow, [&] {
        // The busy cursor is held for the lambda's scope, so it covers the whole backup.
        const BusyCursor busy;
        AdminCommands::backUp(context, programDir, AppConfig::databasePassword());
    });
    QObject::connect(&context.requests(), &ShellRequests::upgradeRequested, &mainWindow, [&] {
        const BusyCursor busy;
        AdminCommands::upgrade(context);
    });
    QObject::connect(&context.requests(), &ShellRequests::restoreRequested, &mainWindow, [&] {
        // Putting a backup in place of the history is an administrator's decision.
        if (!context.session().isAdministrator()) {
            prompter.inform(Session::noPermissionMessage());
            return;
        }
        // The restore program gets the program folder, the session's database path and the
        // executable's folder. The main window closes only when the program has started; a failed
        // start leaves the run going.
        if (AdminCommands::startRestoreProgram(context, programDir, context.session().databasePath,
                                               QCoreApplication::applicationDirPath()))
            emit context.requests().mainWindowCloseRequested();
    });
    QObject::connect(&context.requests(), &ShellRequests::historyClearRequested, &mainWindow, [&] {
        // Only a completed clearing closes the main window, and any other outcome keeps the run
        // going.
        if (HistoryClearing::run(context, programDir, AppConfig::databasePassword())
            == HistoryClearing::Outcome::Cleared)
            emit context.requests().mainWindowCloseRequested();
    });

    // The login window reports a close or a failed read of Path.INI this way; either one leads
    // through the main window's close.
    QObject::connect(&loginWindow, &TLoginForm::closed, &mainWindow, &QWidget::close);
    // Queued, so quit runs only after the code that emitted finished has returned to the event
    // loop.
    QObject::connect(&mainWindow, &TForm1::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);

    // Only the login window shows at start. With quit-on-last-window-closed off, hidden windows
    // never end the event loop by themselves.
    loginWindow.show();
    return QApplication::exec();
}
