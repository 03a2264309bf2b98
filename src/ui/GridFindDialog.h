#pragma once

#include <QDialog>
#include <QStringView>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The grid's find dialog (Ctrl+F): a text, the column to look in (or all of them)
// and the direction. It asks the grid through findRequested(); the grid answers
// with showResult().
class GridFindDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr QStringView Caption = u"查找";
    static constexpr QStringView TextLabel = u"查找内容：";
    static constexpr QStringView ColumnLabel = u"查找范围：";
    static constexpr QStringView AllColumns = u"全部列";
    static constexpr QStringView Down = u"向下";
    static constexpr QStringView Up = u"向上";
    static constexpr QStringView FindNext = u"查找下一个";
    static constexpr QStringView Close = u"关闭";
    static constexpr QStringView NotFound = u"找不到“%1”。";

    explicit GridFindDialog(QWidget *parent = nullptr);

    // The columns to offer, in the order shown: {title, column number}.
    void setColumns(const QList<std::pair<QString, int>> &columns);
    QString text() const;
    int column() const; // -1: every column
    bool forward() const;

    // What the last search came to: empty when a row was found, otherwise what to
    // tell the operator (nothing found, or the database's text).
    void showResult(const QString &message);

signals:
    void findRequested(const QString &text, int column, bool forward);

private:
    QLineEdit *m_text;
    QComboBox *m_columns;
    QRadioButton *m_down;
    QLabel *m_result;
};
