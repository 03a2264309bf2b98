/*
 * Tests TSetForm, the settings window, through its named child widgets. The cases cover the
 * captions and limits as designed and the boxes filled from the session settings. They also cover
 * which edits reach the running session at once and which only reach the database. Each tab's save
 * buttons, the accounts and units grids, the history-clearing request and the backup-time label
 * are checked as well. Window pairs a ShellFixture with a form built on its context, so each check
 * can read the database, the session settings and the scripted prompter's messages. open() shows
 * the form and calls opened, and the closing and backup-time cases show this refills the grids and
 * the label.
 */
#include "shell/ShellFixture.h"

#include "admin/Accounts.h"
#include "admin/SettingsSaves.h"
#include "admin/TSetForm.h"
#include "records/GridModel.h"
#include "ui/GridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace {

// The fixture is declared before the form, so the form is built on a ready context and destroyed
// before that context is.
struct Window
{
    ShellFixture f;
    TSetForm form {f.context};

    template<typename T = QWidget>
    T *child(const char *name) const
    {
        // Widgets are looked up by object name. A missing one stops the whole run with qFatal
        // instead of handing a null pointer to the caller.
        T *widget = form.findChild<T *>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no child %s", name);
        return widget;
    }
    QLineEdit *box(const char *name) const { return child<QLineEdit>(name); }
    void click(const char *name) const { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }
    void open()
    {
        form.show();
        // Called the way navigation opens the form; the tests rely on it to load the grids and the
        // backup-time label.
        form.opened(ShellPart::Opening::Navigation);
    }
    QTableWidget *accounts() const { return child<QTableWidget>("accountsGrid"); }
    QTableWidget *units() const { return child<QTableWidget>("unitsGrid"); }
    QStringList accountNames() const
    {
        QStringList names;
        for (int row = 0; row < accounts()->rowCount(); ++row)
            names.append(accounts()->item(row, 0)->text());
        return names;
    }
    // Reads the value stored in the database, not the session copy.
    QString setting(const QString &name) { return SettingsStore::namedValue(f.db(), name); }
};

QStringList texts(const QWidget *window)
{
    QStringList result;
    for (const QLabel *label : window->findChildren<QLabel *>())
        result.append(label->text());
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>())
        result.append(button->text());
    return result;
}

} // namespace

class TestSetForm : public QObject
{
    Q_OBJECT

private slots:
    void controlsAsDesigned();
    void digitsOnlyBoxes_data();
    void digitsOnlyBoxes();
    void showsTheLoadedSettings();
    void someBoxesActAtOnce();
    void devicesSaveStoresTheBasicTabToo();
    void chargingSave();
    void failingSaveShowsTheDatabaseText();
    void closingHidesAndKeepsTheBoxes();
    void accountsTab();
    void unitsTab();
    void clearHistoryIsAskedOfTheFrame();
    void backupTimeOnOpening();
};

void TestSetForm::controlsAsDesigned()
{
    Window w;
    QCOMPARE(w.form.windowTitle(), QStringLiteral("系统设置"));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    QCOMPARE(w.form.minimumSize(), w.form.maximumSize());
    QCOMPARE(w.child<QLabel>("bannerLabel")->text(), QStringLiteral("系统设置"));
    auto *tabs = w.child<QTabWidget>("settingsTabs");
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i)
        captions.append(tabs->tabText(i));
    QCOMPARE(
        captions,
        QStringList({QStringLiteral("基础设置"), QStringLiteral("用户管理"), QStringLiteral("价格管理"),
                     QStringLiteral("车属单位"), QStringLiteral("外接设置"), QStringLiteral("收费设置")}));

    const QStringList shown = texts(&w.form);
    // Each text must appear on some label or button. Extra texts are allowed, and a missing one is
    // named in the failure.
    for (const char16_t *text : {u"停车场名字：",
                                 u"默认车牌号：",
                                 u"提示：如果要自动生成车牌号请留空，再保存。",
                                 u"管理员才有权限使用月卡管理",
                                 u"设定费用名：",
                                 u"实收价格修改密码：",
                                 u"清空历史数据",
                                 u"进出刷卡后弹出确认提示框",
                                 u"进场不读取车牌号",
                                 u"1.设置管理好后，请重新启动程序才能生效。",
                                 u"提示：请确保至少有一个帐号权限是\"管理员\"权限。",
                                 u"新增",
                                 u"删除",
                                 u"保存",
                                 u"刷新",
                                 u"重置密码",
                                 u"提示：双击数据记录可进行修改。",
                                 u"同步数据总表价格",
                                 u"提示：鼠标双击字段内容即可修改车属单位，点 + 号可以增加新的车属单位。",
                                 u"顶一：",
                                 u"顶二：",
                                 u"顶三：",
                                 u"底一：",
                                 u"底二：",
                                 u"底三：",
                                 u"默认打印机",
                                 u"直接写端口",
                                 u"热敏打印机端口：",
                                 u"顾客显示屏端口：",
                                 u"开启自动打印选项",
                                 u"扫描仪",
                                 u"摄像头",
                                 u"提示：必须使用A4才能使用自定义格式。",
                                 u"保存设置",
                                 u"时 间 段：",
                                 u"0则无效(如8，则8小时内算基价，8小时后算日价）",
                                 u"停留超过：",
                                 u"分钟开始计费(设置为零的话就可以取消这个功能)",
                                 u"多少小时：",
                                 u"算一天(如: 24小时算一天)",
                                 u"计费方式：",
                                 u"当天重复进入车辆不计费",
                                 u"车辆进场刷卡不读取历史记录",
                                 u"保 存 设 置"}) {
        const QString t = QString::fromUtf16(text);
        QVERIFY2(shown.contains(t), qPrintable(t));
    }

    // Nine text boxes take 36 characters, and the five port and charging boxes take 12.
    for (const char *name : {"lotNameBox", "defaultPlateBox", "customFeeNameBox", "header1Box", "header2Box",
                             "header3Box", "footer1Box", "footer2Box", "footer3Box"})
        QCOMPARE(w.box(name)->maxLength(), 36);
    for (const char *name :
         {"printerPortBox", "displayPortBox", "periodHoursBox", "freeMinutesBox", "hoursPerDayBox"})
        QCOMPARE(w.box(name)->maxLength(), 12);
    QCOMPARE(w.box("printerPortBox")->placeholderText(), QStringLiteral("端口一般为LPT1或LPT2"));
    QCOMPARE(w.box("displayPortBox")->placeholderText(), QStringLiteral("端口一般为COM1或COM2"));
    QCOMPARE(w.box("priceChangePasswordBox")->echoMode(), QLineEdit::Password);

    QCOMPARE(w.child<QGroupBox>("chargingGroup")->title(), QStringLiteral("收费设定"));

    // As designed, before any settings are shown.
    QVERIFY(w.child<QRadioButton>("defaultPrinterButton")->isChecked());
    QVERIFY(w.child<QRadioButton>("scannerButton")->isChecked());
    QVERIFY(w.child<QCheckBox>("tempCardSkipsPlateBox")->isChecked());
    QVERIFY(w.child<QCheckBox>("entrySwipeSkipsHistoryBox")->isChecked());
    // The three charging boxes start at 0.
    for (const char *name : {"periodHoursBox", "freeMinutesBox", "hoursPerDayBox"})
        QCOMPARE(w.box(name)->text(), QStringLiteral("0"));
    auto *modes = w.child<QComboBox>("billingModeBox");
    // Editable, so a mode outside the list can be typed, as 自编方式 is later.
    QVERIFY(modes->isEditable());
    QStringList listed;
    for (int i = 0; i < modes->count(); ++i)
        listed.append(modes->itemText(i));
    // The items are SettingsSaves::billingModes() in its order, ten of them.
    QCOMPARE(listed, SettingsSaves::billingModes());
    QCOMPARE(listed.size(), 10);
    QCOMPARE(listed.first(), QStringLiteral("岚川物流停车场"));
    QCOMPARE(listed.last(), QStringLiteral("按小时计算"));

    // The prices are shown, never edited.
    QVERIFY(!w.child<GridView>("pricesGrid")->isEnabled());
    QVERIFY(!w.child("pricesButtons")->isEnabled());
}

void TestSetForm::digitsOnlyBoxes_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("digitsOnly");
    QTest::newRow("时 间 段") << "periodHoursBox" << true;
    QTest::newRow("停留超过") << "freeMinutesBox" << true;
    QTest::newRow("多少小时 takes anything") << "hoursPerDayBox" << false;
}

void TestSetForm::digitsOnlyBoxes()
{
    QFETCH(QString, box);
    QFETCH(bool, digitsOnly);
    Window w;
    w.open();
    // Tab 5 is 收费设置, the tab holding these boxes.
    w.child<QTabWidget>("settingsTabs")->setCurrentIndex(5);
    QLineEdit *edit = w.box(box.toLatin1().constData());
    edit->setFocus();
    // The box starts at 0 with the cursor at its end.
    edit->setText(QStringLiteral("0"));
    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral("1a.2"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    // A digits-only box drops a, . and the Backspace, so 0 followed by 1 and 2 gives 012. The free
    // box takes every key, and Backspace removes the 2, leaving 01a. out of 01a.2.
    QCOMPARE(edit->text(), digitsOnly ? QStringLiteral("012") : QStringLiteral("01a."));
    // The keys that do work rather than type keep it: Ctrl+A selects, Enter is sent on.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(edit->selectedText(), edit->text());
    QSignalSpy entered(edit, &QLineEdit::returnPressed);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(entered.size(), 1);
}

void TestSetForm::showsTheLoadedSettings()
{
    Window w;
    // These are the session settings the form shows; they are loaded from the database and then
    // changed so each kind of control is checked.
    Settings &s = w.f.context.session().settings;
    s = SettingsStore::load(w.f.db());
    s.printMode = QStringLiteral("2");
    s.captureDevice = QStringLiteral("2");
    s.ticketFooter3 = QStringLiteral("谢谢");
    s.firstTierHours = QStringLiteral("15");
    s.hoursPerDay = 12;
    s.tempCardSkipsPlate = false;
    s.billingMode = QStringLiteral("自编方式");
    // Fills the boxes from the session settings; open() is not needed for that.
    w.form.referenceListsLoaded();

    QCOMPARE(w.box("lotNameBox")->text(), QStringLiteral("澜岫停车场"));
    QCOMPARE(w.box("customFeeNameBox")->text(), QStringLiteral("施救费"));
    QCOMPARE(w.box("priceChangePasswordBox")->text(), QStringLiteral("731"));
    // A printMode and captureDevice of "2" select the port printer and the camera.
    QVERIFY(w.child<QRadioButton>("portPrinterButton")->isChecked());
    QVERIFY(w.child<QRadioButton>("cameraButton")->isChecked());
    QCOMPARE(w.box("footer3Box")->text(), QStringLiteral("谢谢"));
    // freeMinutesBox shows firstTierHours, while periodHoursBox stays at 0.
    QCOMPARE(w.box("freeMinutesBox")->text(), QStringLiteral("15"));
    QCOMPARE(w.box("hoursPerDayBox")->text(), QStringLiteral("12"));
    QCOMPARE(w.box("periodHoursBox")->text(), QStringLiteral("0"));
    QVERIFY(!w.child<QCheckBox>("tempCardSkipsPlateBox")->isChecked());
    QCOMPARE(w.child<QComboBox>("billingModeBox")->currentText(), QStringLiteral("自编方式"));
}

void TestSetForm::someBoxesActAtOnce()
{
    Window w;
    Settings &s = w.f.context.session().settings;
    s = SettingsStore::load(w.f.db());
    w.form.referenceListsLoaded();
    w.open();

    w.child<QComboBox>("billingModeBox")->setCurrentText(QStringLiteral("按小时计算"));
    // The billing mode, the text of freeMinutesBox and the two checkboxes go into the session at
    // once, before any save.
    QCOMPARE(s.billingMode, QStringLiteral("按小时计算"));
    w.box("freeMinutesBox")->setText(QStringLiteral("30"));
    QCOMPARE(s.firstTierHours, QStringLiteral("30"));
    QCOMPARE(s.freeMinutes, 0); // the loaded whole number stays until the next start
    w.child<QCheckBox>("tempCardSkipsPlateBox")->setChecked(true);
    QCOMPARE(s.tempCardSkipsPlate, true);
    w.child<QCheckBox>("entrySwipeSkipsHistoryBox")->setChecked(true);
    QCOMPARE(s.entrySwipeSkipsHistory, true);

    // The others wait for the next start, saved or not.
    w.box("lotNameBox")->setText(QStringLiteral("新名字"));
    w.child<QCheckBox>("sameDayReentryFreeBox")->setChecked(true);
    w.box("hoursPerDayBox")->setText(QStringLiteral("12"));
    w.click("saveChargingButton");
    QCOMPARE(s.lotName, QStringLiteral("澜岫停车场"));
    QCOMPARE(s.sameDayReentryFree, false);
    QCOMPARE(s.hoursPerDay, 24);
    // The database does get the saved 12, even though the session keeps 24.
    QCOMPARE(w.setting(QStringLiteral("几小时算一天")), QStringLiteral("12"));
}

void TestSetForm::devicesSaveStoresTheBasicTabToo()
{
    Window w;
    w.f.context.session().settings = SettingsStore::load(w.f.db());
    w.form.referenceListsLoaded();
    w.open();
    w.box("lotNameBox")->setText(QStringLiteral("东门停车场"));
    w.box("defaultPlateBox")->setText(QStringLiteral("粤B"));
    w.child<QCheckBox>("popupOnInOutBox")->setChecked(true);
    w.child<QCheckBox>("printFeeExplanationBox")->setChecked(true);
    w.box("header1Box")->setText(QStringLiteral("欢迎光临"));
    // Tab 4 is 外接设置; its save button also stores the basic tab's boxes.
    w.child<QTabWidget>("settingsTabs")->setCurrentIndex(4);
    w.click("saveDevicesButton");

    // A single message, the basic-saved one, covers both tabs' values.
    QCOMPARE(w.f.prompter.texts(), QStringList {SettingsSaves::basicSavedMessage()});
    QCOMPARE(SettingsStore::lotName(w.f.db()), QStringLiteral("东门停车场"));
    QCOMPARE(w.setting(QStringLiteral("默认车牌号")), QStringLiteral("粤B"));
    QCOMPARE(w.setting(QStringLiteral("进出弹出提示")), QStringLiteral("是"));
    QCOMPARE(w.setting(QStringLiteral("临时卡不读取车牌号")), QStringLiteral("否"));
    QCOMPARE(w.setting(QStringLiteral("扫描1/摄像2")), QStringLiteral("1"));
    QCOMPARE(SettingsStore::load(w.f.db()).ticketHeader1, QStringLiteral("欢迎光临"));
    // Saved, and followed by the next charge ticket of this run.
    QCOMPARE(w.setting(QStringLiteral("收费小票打印计费说明")), QStringLiteral("是"));
    QVERIFY(w.f.context.session().settings.printFeeExplanation);

    // The two boxes with their own button.
    w.box("customFeeNameBox")->setText(QStringLiteral("拖车费"));
    w.click("saveCustomFeeNameButton");
    w.box("priceChangePasswordBox")->setText(QStringLiteral("1234"));
    w.click("savePriceChangePasswordButton");
    QCOMPARE(w.setting(QStringLiteral("自定义费用名称")), QStringLiteral("拖车费"));
    QCOMPARE(w.setting(QStringLiteral("价格修改密码")), QStringLiteral("1234"));
    // The first message belongs to the devices save, and each name button then adds one
    // nameSavedMessage.
    QCOMPARE(w.f.prompter.texts().mid(1),
             QStringList({SettingsSaves::nameSavedMessage(), SettingsSaves::nameSavedMessage()}));
    // The running program keeps the loaded price password.
    QCOMPARE(w.f.context.session().settings.priceChangePassword, QStringLiteral("731"));
}

void TestSetForm::chargingSave()
{
    Window w;
    w.f.context.session().settings = SettingsStore::load(w.f.db());
    w.form.referenceListsLoaded();
    w.open();
    w.box("hoursPerDayBox")->setText(QStringLiteral("abc"));
    w.click("saveChargingButton");
    // A value that is not a whole number stops the save with a message naming its box, and the
    // stored 24 stays.
    QCOMPARE(w.f.prompter.texts(),
             QStringList {SettingsSaves::notWholeNumberMessage(QStringLiteral("多少小时："))});
    QCOMPARE(w.setting(QStringLiteral("几小时算一天")), QStringLiteral("24"));

    // Cleared so the next check sees only the messages of the second save.
    w.f.prompter.shown.clear();
    w.box("hoursPerDayBox")->setText(QStringLiteral("24"));
    w.box("periodHoursBox")->setText(QStringLiteral("8"));
    w.child<QComboBox>("billingModeBox")->setCurrentText(QStringLiteral("按时间段基价时价日价"));
    w.child<QCheckBox>("entrySwipeSkipsHistoryBox")->setChecked(false);
    w.click("saveChargingButton");
    QCOMPARE(w.f.prompter.texts(), QStringList {SettingsSaves::chargingSavedMessage()});
    QCOMPARE(w.setting(QStringLiteral("时间段")), QStringLiteral("8"));
    QCOMPARE(w.setting(QStringLiteral("计费方式")), QStringLiteral("按时间段基价时价日价"));
    // An unchecked box is stored as 否.
    QCOMPARE(w.setting(QStringLiteral("车辆进场刷卡不读取历史记录")), QStringLiteral("否"));
}

void TestSetForm::failingSaveShowsTheDatabaseText()
{
    Window w;
    w.open();
    // With 设置表 dropped the save fails, and the single warning carries the database's error text
    // naming the table.
    w.f.db().execute(QStringLiteral("drop table 设置表"));
    w.click("saveBasicButton");
    QCOMPARE(w.f.prompter.shown.size(), 1);
    QCOMPARE(w.f.prompter.shown.first().kind, QStringLiteral("warn"));
    QVERIFY2(w.f.prompter.lastText().contains(QStringLiteral("设置表")), qPrintable(w.f.prompter.lastText()));
}

void TestSetForm::closingHidesAndKeepsTheBoxes()
{
    Window w;
    w.open();
    // Waits until the window is on screen, so close() acts on a shown window.
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    w.box("lotNameBox")->setText(QStringLiteral("未保存"));
    // Left on tab 3, so reopening can show that the tab goes back to 0.
    w.child<QTabWidget>("settingsTabs")->setCurrentIndex(3);
    QVERIFY(w.form.close());
    QVERIFY(!w.form.isVisible());
    QCOMPARE(w.accounts()->rowCount(), 0); // the grids let go of their rows

    w.open();
    // The unsaved text survives closing, the tab returns to the first one, and every grid is
    // filled again.
    QCOMPARE(w.box("lotNameBox")->text(), QStringLiteral("未保存"));
    QCOMPARE(w.child<QTabWidget>("settingsTabs")->currentIndex(), 0);
    QCOMPARE(w.accountNames(), QStringList {QStringLiteral("admin")});
    QVERIFY(w.units()->rowCount() > 0);
    QVERIFY(w.child<GridView>("pricesGrid")->model().rowCount() > 0);
}

void TestSetForm::accountsTab()
{
    Window w;
    w.open();
    QCOMPARE(w.accountNames(), QStringList {QStringLiteral("admin")});

    // A new account: name typed, stored with the empty password, which it must change.
    w.click("addAccountButton");
    // A second row is added and made current for the name to be typed.
    QCOMPARE(w.accounts()->rowCount(), 2);
    const int row = w.accounts()->currentRow();
    w.accounts()->item(row, 0)->setText(QStringLiteral("clerk"));
    w.click("saveAccountButton");
    // Saving the new account shows no message.
    QVERIFY(w.f.prompter.texts().isEmpty());
    const QString stored = ShellFixture::storedPassword(w.f.db(), QStringLiteral("clerk"));
    QVERIFY(PasswordHash::isHashed(stored));
    QVERIFY(PasswordHash::verify(QString(), stored));
    // The shared reference lists take the new account without a refresh.
    QVERIFY(w.f.context.referenceLists().accounts.contains(QStringLiteral("clerk")));

    // The last administrator stays.
    w.click("refreshAccountsButton");
    QCOMPARE(w.accountNames(), QStringList({QStringLiteral("admin"), QStringLiteral("clerk")}));
    // Row 0 is admin, the only administrator.
    w.accounts()->setCurrentCell(0, 0);
    w.click("deleteAccountButton");
    QCOMPARE(w.f.prompter.texts(), QStringList {Accounts::lastAdministratorMessage()});
    QCOMPARE(w.accountNames(), QStringList({QStringLiteral("admin"), QStringLiteral("clerk")}));
    w.f.prompter.shown.clear();
    auto *permission = qobject_cast<QComboBox *>(w.accounts()->cellWidget(0, 1));
    // Turning admin into an operator is refused too, when the row is left, and the database keeps
    // 管理员.
    permission->setCurrentText(QStringLiteral("操作员"));
    w.accounts()->setCurrentCell(1, 0); // moving on stores the edited row
    QCOMPARE(w.f.prompter.texts(), QStringList {Accounts::lastAdministratorMessage()});
    QCOMPARE(textOf(w.f.db().scalar(QStringLiteral("select 权限 from 登陆表 where 帐号='admin'"))),
             QStringLiteral("管理员"));

    // Reset: asked, then the setting's value, hashed.
    w.f.prompter.shown.clear();
    w.accounts()->setCurrentCell(1, 0);
    // Declined, so the stored password stays the empty one.
    w.f.prompter.answers = {false};
    w.click("resetPasswordButton");
    QVERIFY(PasswordHash::verify(QString(), ShellFixture::storedPassword(w.f.db(), QStringLiteral("clerk"))));
    w.f.prompter.answers = {true};
    w.click("resetPasswordButton");
    // Each click asks once, giving two questions, then the done message after the accepted one;
    // the password becomes 731.
    QCOMPARE(w.f.prompter.texts(),
             QStringList({Accounts::resetQuestion(QStringLiteral("clerk"), QStringLiteral("731")),
                          Accounts::resetQuestion(QStringLiteral("clerk"), QStringLiteral("731")),
                          Accounts::resetDoneMessage(QStringLiteral("731"))}));
    QCOMPARE(w.f.prompter.shown.first().caption, QStringLiteral("提示"));
    QVERIFY(PasswordHash::verify(QStringLiteral("731"),
                                 ShellFixture::storedPassword(w.f.db(), QStringLiteral("clerk"))));

    // An operator is deleted at once; deleting from an empty grid does nothing.
    w.f.prompter.shown.clear();
    w.accounts()->setCurrentCell(1, 0);
    // An operator is deleted without a question.
    w.click("deleteAccountButton");
    QVERIFY(w.f.prompter.texts().isEmpty());
    QCOMPARE(w.accountNames(), QStringList {QStringLiteral("admin")});
    QVERIFY(!w.f.context.referenceLists().accounts.contains(QStringLiteral("clerk")));
}

void TestSetForm::unitsTab()
{
    Window w;
    w.open();
    const int before = w.units()->rowCount();
    // The add button creates a new current row, filled here with a unit and a space before saving.
    w.click("addUnitButton");
    const int row = w.units()->currentRow();
    w.units()->item(row, 0)->setText(QStringLiteral("D栋"));
    w.units()->item(row, 1)->setText(QStringLiteral("D-01"));
    w.click("saveUnitButton");
    QVERIFY(w.f.prompter.texts().isEmpty());
    w.click("refreshUnitsButton");
    // After the refresh the grid holds one row more, and the reference lists hold the new unit
    // with its space.
    QCOMPARE(w.units()->rowCount(), before + 1);
    bool listed = false;
    for (const ReferenceLists::Unit &unit : w.f.context.referenceLists().units)
        listed = listed || (unit.unit == u"D栋" && unit.space == u"D-01");
    QVERIFY(listed);

    // Edited in place, then deleted.
    for (int r = 0; r < w.units()->rowCount(); ++r) {
        if (w.units()->item(r, 0)->text() == u"D栋") {
            w.units()->setCurrentCell(r, 1);
            w.units()->item(r, 1)->setText(QStringLiteral("D-02"));
            w.click("saveUnitButton");
            QCOMPARE(integerOf(
                         w.f.db().scalar(QStringLiteral("select count(*) from 单位表 where 车位信息='D-02'")),
                         QStringLiteral("n")),
                     1);
            // Deleting asks nothing; right after it, both the grid and the table are back to their
            // earlier counts.
            w.click("deleteUnitButton");
            break;
        }
    }
    QCOMPARE(w.units()->rowCount(), before);
    QCOMPARE(integerOf(w.f.db().scalar(QStringLiteral("select count(*) from 单位表 where 车属单位='D栋'")),
                       QStringLiteral("n")),
             0);
}

void TestSetForm::clearHistoryIsAskedOfTheFrame()
{
    Window w;
    w.open();
    QSignalSpy asked(&w.f.context.requests(), &ShellRequests::historyClearRequested);
    w.click("clearHistoryButton");
    // The form only passes the request to the frame: one historyClearRequested signal and no
    // prompt of its own.
    QCOMPARE(asked.count(), 1);
    QVERIFY(w.f.prompter.shown.isEmpty());
}

void TestSetForm::backupTimeOnOpening()
{
    Window w;
    w.open();
    // Opening without a 备份.fdm shows the empty-folder time.
    QCOMPARE(w.child<QLabel>("backupTimeLabel")->text(), QStringLiteral("备份时间: 1899-12-30 00:00:00"));
    // Closed so that the next open reads the label again.
    w.form.close();
    QFile file(QDir(w.f.dir()).filePath(QStringLiteral("备份.fdm")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.flush();
    QVERIFY(
        file.setFileTime(QDateTime(QDate(2024, 5, 3), QTime(9, 30, 11)), QFileDevice::FileModificationTime));
    file.close();
    w.open();
    // The second 11 is shown as 10, the odd second taken down by one.
    QCOMPARE(w.child<QLabel>("backupTimeLabel")->text(), QStringLiteral("备份时间: 2024-05-03 09:30:10"));
}

QTEST_MAIN(TestSetForm)
#include "tst_SetForm.moc"
