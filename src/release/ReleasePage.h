#pragma once

#include "release/CardSwipe.h"
#include "release/Release.h"
#include "shell/ShellPart.h"

#include <QTimer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class ShellContext;

// 〖车辆放行〗: the visit to release, loaded by card number, plate or serial
// number; "放行" brings the confirmation over it, "确定" completes the release.
// The charge ticket, the spoken amount and the page switching after a release are
// the frame's: the page asks for them with its signals.
class ReleasePage : public QWidget, public ShellPart
{
    Q_OBJECT
public:
    explicit ReleasePage(ShellContext &context, QWidget *parent = nullptr);
    ~ReleasePage() override;

    void sessionReady() override;
    void referenceListsLoaded() override;
    void opened(Opening how) override;
    void treeClicked() override;
    void mainWindowActivated() override;

    const Release &release() const { return m_release; }
    // The plates offered after a plate found nothing; hidden when there are none.
    QListWidget *plateHelp() const { return m_plateHelp; }

    // A monthly card swiped at the main window whose vehicle is in the lot: loaded
    // by its card, "放行", the amounts back to the total, one OK/Cancel question,
    // then "确定" on OK. Cancel leaves the confirmation in front.
    void swipeRelease(const CardSwipe::Card &card);

public slots:
    // The visit with this serial number (the in-lot list's and the record
    // browser's request); the fee is computed when it has not left.
    void loadVisit(const QString &serialNo);
    void loadByCard(const QString &cardNo);
    void loadByPlate(const QString &plate);

    void releaseStep(); // "放行"
    void confirm(); // "确定"

signals:
    // The spoken amount: the amount received as it stands once the release step
    // has returned to the event loop (a swipe's question is waiting by then).
    void announcementDue(const QString &amountPaid);
    // The charge ticket: after a release when "自动打印小票" is ticked, and the
    // button "打印结算小票". The page is as the confirmation left it.
    void chargeTicketDue(const ReleaseForm &form, const ConfirmBox &box);
    // The button "打印进场小票".
    void entryTicketRequested(const ReleaseForm &form);
    // After a release: the main window's caption, then the in-lot list shown.
    void mainWindowCaptionRequested(const QString &caption);
    void inLotListRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QLineEdit *addEdit(const char *name, bool editable);
    void build();
    void connectEdits();
    void showRecords(bool focusAmount = false);
    void placeConfirmBox();
    // True when a visit was found.
    bool lookUp(const QString &value, const QString &column);
    // A plate that finds nothing: the plates in the lot it may have been meant as,
    // beside the plate field; picking one loads it as if typed.
    void offerPlateHelp(const QString &plate);
    void passwordEntered();
    void saveEdits();
    // Runs one logic call; a DbError ends it with the message shown. False then.
    bool attempt(const std::function<void()> &action);

    ShellContext &m_context;
    Release m_release;
    QTimer m_announcement;

    QGroupBox *m_formGroup = nullptr;
    QLineEdit *m_serialNo = nullptr;
    QLineEdit *m_cardNo = nullptr;
    QLineEdit *m_plate = nullptr;
    QListWidget *m_plateHelp = nullptr;
    QLineEdit *m_vehicleType = nullptr;
    QLineEdit *m_ownerName = nullptr;
    QLineEdit *m_ownerId = nullptr;
    QComboBox *m_ownerUnit = nullptr;
    QLineEdit *m_ownerPhone = nullptr;
    QLineEdit *m_remark = nullptr;
    QLineEdit *m_spaceInfo = nullptr;
    QLineEdit *m_hourPrice = nullptr;
    QLineEdit *m_dayPrice = nullptr;
    QLineEdit *m_basePrice = nullptr;
    QLabel *m_customFeeCaption = nullptr;
    QLineEdit *m_customFee = nullptr;
    QLineEdit *m_entryTime = nullptr;
    QLineEdit *m_exitTime = nullptr;
    QLineEdit *m_hours = nullptr;
    QLineEdit *m_days = nullptr;
    QLineEdit *m_total = nullptr;
    QLabel *m_photo = nullptr;
    QPushButton *m_releaseButton = nullptr;
    QPushButton *m_chargeTicketButton = nullptr;
    QPushButton *m_entryTicketButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QCheckBox *m_autoPrint = nullptr;

    QGroupBox *m_confirmBox = nullptr;
    QLabel *m_feeExplanation = nullptr;
    QLabel *m_stayLine = nullptr;
    QLineEdit *m_amountDue = nullptr;
    QLabel *m_balanceNote = nullptr;
    QLineEdit *m_balance = nullptr;
    QLineEdit *m_amountPaid = nullptr;
    QLineEdit *m_discount = nullptr;
    QGroupBox *m_passwordBox = nullptr;
    QLineEdit *m_password = nullptr;
};
