/*
 * Shows the backup files that BackupRestore::list finds in the folder, each with its write time
 * and size. The restore button is enabled only while a row is current. restoreChosen asks for
 * confirmation through the Prompter, naming the file the current database will be kept as. It then
 * calls BackupRestore::restore with that same moment, warns on DbError and keeps the dialog open,
 * or informs the user and accepts.
 */
#include "RestoreWindow.h"

#include "common/Prompter.h"
#include "data/BackupRestore.h"
#include "data/DbError.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// The widgets are parented to the dialog, which deletes them. reload runs last, after the button
// and list are wired.
RestoreWindow::RestoreWindow(Prompter &prompter, QString backupFolder, QString database, QString password,
                             QWidget *parent)
    : QDialog(parent)
    , m_prompter(prompter)
    , m_folder(std::move(backupFolder))
    , m_database(std::move(database))
    , m_password(std::move(password))
    , m_list(new QTreeWidget(this))
    , m_restore(new QPushButton(QStringLiteral("恢复"), this))
{
    setWindowTitle(caption());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("数据库：%1").arg(QDir::toNativeSeparators(m_database)), this));
    layout->addWidget(
        new QLabel(QStringLiteral("备份文件（%1）：").arg(QDir::toNativeSeparators(m_folder)), this));
    m_list->setObjectName(QStringLiteral("backups"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("备份文件"), QStringLiteral("写入时间"), QStringLiteral("大小")});
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(m_list);
    auto *buttons = new QDialogButtonBox(this);
    m_restore->setObjectName(QStringLiteral("restore"));
    buttons->addButton(m_restore, QDialogButtonBox::ActionRole);
    QPushButton *close = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("close"));
    layout->addWidget(buttons);
    connect(m_restore, &QPushButton::clicked, this, &RestoreWindow::restoreChosen);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::currentItemChanged, this,
            [this] { m_restore->setEnabled(m_list->currentItem() != nullptr); });
    resize(560, 360);
    reload();
}

QString RestoreWindow::caption()
{
    return QStringLiteral("恢复数据库");
}

QString RestoreWindow::question(const QString &backup, const QString &kept)
{
    return QStringLiteral("确定用[%1]恢复数据库吗？当前的数据库将保留为[%2]。").arg(backup, kept);
}

void RestoreWindow::reload()
{
    // Replaces every row. The first entry becomes current, and the button's state follows whether
    // any row exists.
    m_list->clear();
    const QLocale locale(QLocale::Chinese, QLocale::China);
    for (const BackupRestore::Entry &entry : BackupRestore::list(m_folder)) {
        auto *item = new QTreeWidgetItem(m_list);
        item->setText(0, QFileInfo(entry.path).fileName());
        item->setText(1, entry.written.toString(u"yyyy-MM-dd HH:mm:ss"));
        item->setText(2, locale.formattedDataSize(entry.size));
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        // Column 0 shows only the file name, so the full path is kept in the item's data for
        // restoreChosen.
        item->setData(0, Qt::UserRole, entry.path);
    }
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    m_restore->setEnabled(m_list->currentItem() != nullptr);
}

void RestoreWindow::restoreChosen()
{
    const QTreeWidgetItem *item = m_list->currentItem();
    if (!item)
        return;
    // Held to the end of the method, covering the question and any warning or message that
    // follows.
    const Prompter::AskingWindow asking(m_prompter, this);
    const QString backup = item->data(0, Qt::UserRole).toString();
    // One timestamp serves both the kept name shown in the question and the restore call.
    const QDateTime now = QDateTime::currentDateTime();
    if (!m_prompter.askYesNo(question(QFileInfo(backup).fileName(),
                                      QFileInfo(BackupRestore::keptName(m_database, now)).fileName()))) {
        return;
    }
    try {
        BackupRestore::restore(backup, m_database, m_password, now);
    } catch (const DbError &error) {
        // On failure the dialog stays open, so another backup can be chosen.
        m_prompter.warn(error.displayText());
        return;
    }
    m_prompter.inform(BackupRestore::restoredMessage());
    accept();
}
