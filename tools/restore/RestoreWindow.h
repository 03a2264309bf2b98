#pragma once

#include <QDialog>

#include <functional>

class Prompter;
class QLabel;
class QPushButton;
class QTreeWidget;

// The restore program's window: the backups in "BakData", newest first, with
// their dates and sizes; "恢复" puts the chosen one in place of the database.
class RestoreWindow final : public QDialog
{
    Q_OBJECT
public:
    RestoreWindow(Prompter &prompter, QString backupFolder, QString database, QString password,
                  QWidget *parent = nullptr);

    static QString caption(); // "恢复数据库"
    // "确定用[<file>]恢复数据库吗？当前的数据库将保留为[<kept>]。"
    static QString question(const QString &backup, const QString &kept);
    // What the list shows: the backups, with their dates.
    QTreeWidget *list() const { return m_list; }
    QPushButton *restoreButton() const { return m_restore; }

    void reload();

private:
    void restoreChosen();

    Prompter &m_prompter;
    QString m_folder;
    QString m_database;
    QString m_password;
    QTreeWidget *m_list;
    QPushButton *m_restore;
};
