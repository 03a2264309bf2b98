#pragma once

#include "entry/EntryForm.h"
#include "entry/PhotoFiles.h"
#include "entry/VehicleLookup.h"
#include "shell/ShellPart.h"

#include <QWidget>

class QComboBox;
class QDateTimeEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class ShellContext;
class TicketPrinter;

// 〖车辆进入〗: the attendant types or swipes the card, types the plate, picks the
// category and presses "确  认". Enter in the card or plate field fills the page
// from the vehicle's last visit and its monthly card. The photo comes from the
// capture code through photoTaken(); "扫描" only asks for it.
class EntryPage : public QWidget, public ShellPart
{
    Q_OBJECT
public:
    EntryPage(ShellContext &context, TicketPrinter &printer, QWidget *parent = nullptr);

    void sessionReady() override;
    void referenceListsLoaded() override;
    void opened(Opening how) override;

    const EntryForm &form() const { return m_form; }
    // The photo frame, over which the camera's live picture lies.
    QLabel *photoFrame() const { return m_photo; }
    // The card number field: the card swipe leaves typing there to the field.
    QLineEdit *cardNoField() const { return m_cardNo; }
    // "确  认", also pressed by the card swipe once it has filled the page.
    void registerVehicle();
    // The card swipe: the card number in and its monthly card looked up.
    void putCard(const QString &cardNo);

signals:
    // "扫描": take a photo into images/temp.jpg and hand it to photoTaken().
    void scanRequested();

public slots:
    // A photo was taken into `jpgPath`: shown, and filed with the next registration.
    void photoTaken(const QString &jpgPath);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *addEdit(const char *name);
    QWidget *buildFields();
    QWidget *buildPhoto();
    void readForm();
    void showForm();
    void chooseCategory(int row);
    // One logic call with the page copied in before and out after; a database
    // error is shown and ends the action.
    template<typename Action>
    void run(Action action);
    void cardEntered();
    void plateEntered();
    void printTicket();
    void openPhoto();

    ShellContext &m_context;
    TicketPrinter &m_printer;
    PhotoFiles m_photos;
    EntryForm m_form;
    QList<VehicleLookup::Category> m_categories;

    QGroupBox *m_group = nullptr;
    QLineEdit *m_cardNo = nullptr;
    QLineEdit *m_plate = nullptr;
    QComboBox *m_vehicleType = nullptr;
    QStandardItemModel *m_categoryModel = nullptr;
    QLineEdit *m_ownerName = nullptr;
    QLineEdit *m_ownerId = nullptr;
    QComboBox *m_ownerUnit = nullptr;
    QLineEdit *m_ownerPhone = nullptr;
    QLineEdit *m_remark = nullptr;
    QComboBox *m_spaceInfo = nullptr;
    QLabel *m_customFeeCaption = nullptr;
    QLineEdit *m_customFee = nullptr;
    QLineEdit *m_hourPrice = nullptr;
    QLineEdit *m_dayPrice = nullptr;
    QLineEdit *m_basePrice = nullptr;
    QLineEdit *m_categoryIcon = nullptr;
    QDateTimeEdit *m_entryTime = nullptr;
    QLabel *m_photo = nullptr;
    QFrame *m_provincePanel = nullptr;
    QPushButton *m_printButton = nullptr;
};
