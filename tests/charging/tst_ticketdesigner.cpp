/*
 * Drives the ticket template designer dialog and TicketTemplateCustomizer through their widgets,
 * found by object name, and checks the results: the variable palette chosen by file name, the
 * preview matching TicketRenderer output after each edit, dragging an item on the page, naming
 * unknown variables, reporting a failed save, and the administrator-only customize flow.
 * ScriptedPrompter collects every message shown to the operator, so tests assert exactly which
 * prompts appeared. Templates are edited in temporary copies of shipped resources so saving never
 * touches the source tree.
 */
#include "charging/TicketDesigner.h"
#include "charging/TicketRenderer.h"
#include "charging/TicketTemplateCustomizer.h"
#include "records/WhenShown.h"
#include "shell/ShellContext.h"
#include "support/FakeClock.h"
#include "support/ScriptedPrompter.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Resolves a shipped resource from the source directory given in the CARPARK_TEST_SOURCE
// environment variable.
QString resource(const QString &name)
{
    return qEnvironmentVariable("CARPARK_TEST_SOURCE") + QStringLiteral("/resources/") + name;
}

// A folder holding a copy of a shipped template.
struct TemplateCopy
{
    QTemporaryDir dir;
    QString path;

    explicit TemplateCopy(const QString &name)
        : path(dir.filePath(name))
    {
        QFile::copy(resource(name), path);
        // Makes the copy owner-writable so saving over it succeeds even if the resource is
        // read-only.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
};

// Lists the palette entries in order; returns an empty list if the palette widget is not found.
QStringList paletteOf(const TicketDesigner &designer)
{
    QStringList names;
    const auto *palette = designer.findChild<QListWidget *>(QStringLiteral("variablePalette"));
    for (int i = 0; palette && i < palette->count(); ++i)
        names.append(palette->item(i)->text());
    return names;
}

} // namespace

class TestTicketDesigner : public QObject
{
    Q_OBJECT

private slots:
    void paletteFollowsTheFile_data();
    void paletteFollowsTheFile();
    void editsShowInThePreviewAndTheFile();
    void draggingMovesTheObject();
    void unknownVariablesAreNamed();
    void saveThatFailsTellsTheOperator();
    void onlyAdministratorsCustomize();
    void customizeEditsTheChosenFile();
    void cancelledChoiceOpensNothing();
};

void TestTicketDesigner::paletteFollowsTheFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("notOffered");

    QTest::newRow("entry") << QStringLiteral("登记小票.fr3") << QStringLiteral("车主姓名")
                           << QStringLiteral("离开时间");
    QTest::newRow("charge") << QStringLiteral("收费小票.fr3") << QStringLiteral("计费说明")
                            << QStringLiteral("上班时间");
    QTest::newRow("settlement") << QStringLiteral("结算小票.fr3") << QStringLiteral("收费次数")
                                << QStringLiteral("车牌号");
    // Another file name gets its own list: the release page's offers 应收总额 but not 收费总额.
    QTest::newRow("another file: the release page's")
        << QStringLiteral("出场.fr3") << QStringLiteral("应收总额") << QStringLiteral("收费总额");
}

void TestTicketDesigner::paletteFollowsTheFile()
{
    QFETCH(QString, file);
    QFETCH(QString, offered);
    QFETCH(QString, notOffered);

    ScriptedPrompter prompter;
    // The path need not exist: the palette depends only on the file name, and an empty template is
    // passed.
    TicketDesigner designer(QStringLiteral("/tmp/") + file, TicketTemplate(), prompter);
    const QStringList palette = paletteOf(designer);
    QCOMPARE(palette, TicketDesigner::variablesFor(file));
    QVERIFY(palette.contains(offered));
    QVERIFY(!palette.contains(notOffered));
}

// The preview is the printed ticket filled with the sample values, after every
// edit; "保存" writes what the designer shows.
void TestTicketDesigner::editsShowInThePreviewAndTheFile()
{
    TemplateCopy copy(QStringLiteral("收费小票.fr3"));
    ScriptedPrompter prompter;
    // The copy is assumed to load, since load's optional result is dereferenced directly.
    TicketDesigner designer(copy.path, *TicketTemplate::load(copy.path), prompter);
    const int before = int(designer.ticket().items.size());
    // The preview must equal the renderer's image of the current ticket with the sample values, at
    // the same argument 120.
    QCOMPARE(designer.preview(),
             TicketRenderer::toImage(designer.ticket(), TicketDesigner::sampleValues(), 120));

    // With no item selected, inserting a variable appends a new text item labelled with it and
    // selects that item.
    designer.selectItem(-1);
    designer.insertVariable(QStringLiteral("车主电话"));
    QCOMPARE(designer.ticket().items.size(), before + 1);
    QCOMPARE(designer.selectedItem(), before);
    QCOMPARE(designer.ticket().items.last().text, QStringLiteral("车主电话：[车主电话]"));

    // Typed into the selected object, with a variable inserted at the cursor.
    auto *text = designer.findChild<QPlainTextEdit *>(QStringLiteral("itemText"));
    QVERIFY(text);
    text->setPlainText(QStringLiteral("电话 "));
    text->moveCursor(QTextCursor::End);
    // With text in the item editor, the variable is inserted at the cursor instead, here at the
    // end after "电话 ".
    designer.insertVariable(QStringLiteral("车主电话"));
    designer.findChild<QCheckBox *>(QStringLiteral("itemBold"))->setChecked(true);
    designer.findChild<QDoubleSpinBox *>(QStringLiteral("itemY"))->setValue(3);
    const TicketTemplate::Item &edited = designer.ticket().items.last();
    QCOMPARE(edited.text, QStringLiteral("电话 [车主电话]"));
    QVERIFY(edited.bold);
    QCOMPARE(edited.mm.y(), 3.0);
    QCOMPARE(designer.preview(),
             TicketRenderer::toImage(designer.ticket(), TicketDesigner::sampleValues(), 120));

    // The new line item is selected, so removeItem deletes it and the count returns to before + 1.
    designer.findChild<QPushButton *>(QStringLiteral("addLine"))->click();
    QCOMPARE(designer.ticket().items.last().kind, TicketTemplate::Item::Kind::Line);
    designer.findChild<QPushButton *>(QStringLiteral("removeItem"))->click();
    QCOMPARE(designer.ticket().items.size(), before + 1);

    // A successful save shows no prompt, and reloading yields the same XML as the designer holds.
    designer.findChild<QPushButton *>(QStringLiteral("save"))->click();
    QCOMPARE(prompter.texts(), QStringList());
    const std::optional<TicketTemplate> saved = TicketTemplate::load(copy.path);
    QVERIFY(saved);
    QCOMPARE(saved->toXml(), designer.ticket().toXml());
    QCOMPARE(saved->items.last().text, QStringLiteral("电话 [车主电话]"));
}

void TestTicketDesigner::draggingMovesTheObject()
{
    TemplateCopy copy(QStringLiteral("登记小票.fr3"));
    ScriptedPrompter prompter;
    TicketDesigner designer(copy.path, *TicketTemplate::load(copy.path), prompter);
    // The view must be shown and exposed before mouse events map to scene positions.
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));
    auto *view = designer.findChild<QGraphicsView *>(QStringLiteral("designerPage"));
    QVERIFY(view);
    const TicketTemplate::Item first = designer.ticket().items.first();

    // Four pixels to the millimetre: 40 pixels down is 10 mm.
    const QPoint grab = view->mapFromScene(QPointF((first.mm.x() + 5) * 4, (first.mm.y() + 1) * 4));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, grab);
    // The move goes in two steps so the drag passes through an intermediate position before
    // release.
    QTest::mouseMove(view->viewport(), grab + QPoint(0, 20));
    QTest::mouseMove(view->viewport(), grab + QPoint(0, 40));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, grab + QPoint(0, 40));

    // The drag also selects item 0, and the Y spin box follows the new position.
    QCOMPARE(designer.selectedItem(), 0);
    QCOMPARE(designer.ticket().items.first().mm.topLeft(), first.mm.topLeft() + QPointF(0, 10));
    QCOMPARE(designer.findChild<QDoubleSpinBox *>(QStringLiteral("itemY"))->value(), first.mm.y() + 10);
}

void TestTicketDesigner::unknownVariablesAreNamed()
{
    ScriptedPrompter prompter;
    TicketDesigner designer(QStringLiteral("/tmp/结算小票.fr3"), TicketTemplate(), prompter);
    // The settlement palette does not offer 车牌号, so the status must name it but not 收费总额.
    designer.addText(QStringLiteral("[收费总额] [车牌号]"));
    const QString status = designer.findChild<QLabel *>(QStringLiteral("designerStatus"))->text();
    QVERIFY2(status.contains(QStringLiteral("[车牌号]")), qPrintable(status));
    QVERIFY(!status.contains(QStringLiteral("收费总额")));
}

void TestTicketDesigner::saveThatFailsTellsTheOperator()
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    // The parent folder does not exist, so saving fails and must show exactly one prompt with the
    // cannot-save text.
    const QString path = dir.filePath(QStringLiteral("no-such-folder/收费小票.fr3"));
    TicketDesigner designer(path, TicketTemplate(), prompter);
    QVERIFY(!designer.save());
    QCOMPARE(prompter.texts().size(), 1);
    QVERIFY(prompter.texts().first().contains(QStringLiteral("无法保存小票模板")));
}

void TestTicketDesigner::onlyAdministratorsCustomize()
{
    ScriptedPrompter prompter;
    FakeClock clock;
    ShellContext context(prompter, clock);
    // A non-administrator permission yields only the no-permission message; nothing else opens.
    context.session().currentPermission = QStringLiteral("操作员");
    TicketTemplateCustomizer::customize(context, nullptr);
    QCOMPARE(prompter.texts(), QStringList {Session::noPermissionMessage()});
}

void TestTicketDesigner::customizeEditsTheChosenFile()
{
    TemplateCopy copy(QStringLiteral("收费小票.fr3"));
    ScriptedPrompter prompter;
    FakeClock clock;
    ShellContext context(prompter, clock);
    context.session().currentPermission = Session::administratorPermission();

    // The file dialog is built on its own to check its title and its single *.fr3 filter.
    const auto dialog = TicketTemplateCustomizer::fileDialog(nullptr);
    const QString title = dialog->windowTitle();
    const QStringList filters = dialog->nameFilters();
    QString designerTitle;
    // whenShown runs this once the designer appears: it adds an item, saves, and rejects so the
    // modal edit call returns.
    whenShown<TicketDesigner>([&](TicketDesigner *designer) {
        designerTitle = designer->windowTitle();
        designer->addText(QStringLiteral("[车位信息]"));
        designer->save();
        designer->reject();
    });
    TicketTemplateCustomizer::edit(context, copy.path, nullptr);

    QCOMPARE(title, TicketTemplateCustomizer::fileDialogTitle());
    QCOMPARE(filters, QStringList {QStringLiteral("*.fr3 (*.fr3)")});
    // The designer title ends with the chosen file's name.
    QCOMPARE(designerTitle, QStringLiteral("自定义小票格式 - 收费小票.fr3"));
    QCOMPARE(TicketTemplate::load(copy.path)->items.last().text, QStringLiteral("[车位信息]"));
    QCOMPARE(prompter.texts(), QStringList());
}

void TestTicketDesigner::cancelledChoiceOpensNothing()
{
    ScriptedPrompter prompter;
    FakeClock clock;
    ShellContext context(prompter, clock);
    context.session().currentPermission = Session::administratorPermission();
    // Rejecting the file chooser must leave no modal window and show no prompt.
    whenShown<QFileDialog>([](QFileDialog *dialog) { dialog->reject(); });
    TicketTemplateCustomizer::customize(context, nullptr);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(prompter.texts(), QStringList());
}

// Uses QTEST_MAIN rather than the GUI-less form because the tests create and show widgets.
QTEST_MAIN(TestTicketDesigner)
#include "tst_ticketdesigner.moc"
