#include "ui/MessageBoxPrompter.h"
#include "ui/QtTranslation.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// What a box of the prompter showed before the test answered it.
struct ShownBox
{
    QString caption;
    QString text;
    QStringList buttons; // texts, sorted
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Runs `ask`, which opens one modal box, and answers that box with the button
// that accepts (`accept`) or the one that does not. When no box opens, the
// ShownBox stays empty.
ShownBox answerBox(const std::function<void()> &ask, bool accept)
{
    ShownBox shown;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll.stop();
        shown.caption = dialog->windowTitle();
        QAbstractButton *answer = nullptr;
        const auto *buttonBox = dialog->findChild<QDialogButtonBox *>();
        for (QAbstractButton *button : buttonBox->buttons()) {
            shown.buttons.append(button->text());
            const QDialogButtonBox::ButtonRole role = buttonBox->buttonRole(button);
            const bool accepting = role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::YesRole;
            if (accepting == accept)
                answer = button;
        }
        shown.buttons.sort();
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            shown.text = box->text();
            shown.icon = box->icon();
        } else if (auto *input = qobject_cast<QInputDialog *>(dialog)) {
            shown.text = input->labelText();
        }
        if (answer)
            answer->click();
        else
            dialog->reject();
    });
    poll.start();
    ask();
    return shown;
}

} // namespace

class tst_MessageBoxes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void chineseButtonsAndCaptions_data();
    void chineseButtonsAndCaptions();
};

void tst_MessageBoxes::initTestCase()
{
    QVERIFY(QtTranslation::installChinese(*qApp));
}

// Every box of the program carries Qt's standard buttons, read in Chinese, and
// the caption of its kind: questions "提示", plain messages the application's title.
void tst_MessageBoxes::chineseButtonsAndCaptions_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("icon");
    QTest::addColumn<bool>("answer");

    const QString title = QStringLiteral("澜岫停车场");
    const QString question = QStringLiteral("提示");
    const QStringList yesNo = {QStringLiteral("否(&N)"), QStringLiteral("是(&Y)")};
    const QStringList okCancel = {QStringLiteral("取消"), QStringLiteral("确定")};
    QTest::newRow("yes/no question, Yes")
        << "yesno" << true << yesNo << question << int(QMessageBox::Question) << true;
    QTest::newRow("yes/no question, No")
        << "yesno" << false << yesNo << question << int(QMessageBox::Question) << false;
    QTest::newRow("yes/no with a warning icon")
        << "yesno-warning" << true << yesNo << question << int(QMessageBox::Warning) << true;
    QTest::newRow("OK/Cancel question, Cancel")
        << "okcancel" << false << okCancel << question << int(QMessageBox::Question) << false;
    QTest::newRow("plain message") << "inform" << true << QStringList {QStringLiteral("确定")} << title
                                   << int(QMessageBox::Information) << true;
    QTest::newRow("database error") << "warn" << true << QStringList {QStringLiteral("确定")} << title
                                    << int(QMessageBox::Warning) << true;
    QTest::newRow("text asked, as the find dialog")
        << "text" << true << okCancel << QStringLiteral("查找") << int(QMessageBox::NoIcon) << true;
}

void tst_MessageBoxes::chineseButtonsAndCaptions()
{
    QFETCH(QString, kind);
    QFETCH(bool, accept);
    QFETCH(QStringList, buttons);
    QFETCH(QString, caption);
    QFETCH(int, icon);
    QFETCH(bool, answer);

    MessageBoxPrompter prompter;
    prompter.setApplicationTitle(QStringLiteral("澜岫停车场"));
    const QString text = QStringLiteral("确认要删除所选记录行吗？");
    bool answered = true;
    const ShownBox shown = answerBox(
        [&] {
            if (kind == u"yesno")
                answered = prompter.askYesNo(text);
            else if (kind == u"yesno-warning")
                answered = prompter.askYesNo(text, Prompter::Icon::Warning);
            else if (kind == u"okcancel")
                answered = prompter.askOkCancel(text);
            else if (kind == u"inform")
                prompter.inform(text);
            else if (kind == u"warn")
                prompter.warn(text);
            else
                answered = prompter.askText(QStringLiteral("查找"), text).has_value();
        },
        accept);

    QCOMPARE(shown.buttons, buttons);
    QCOMPARE(shown.caption, caption);
    QCOMPARE(shown.text, text);
    QCOMPARE(int(shown.icon), icon);
    QCOMPARE(answered, answer);
}

QTEST_MAIN(tst_MessageBoxes)
#include "tst_MessageBoxes.moc"
