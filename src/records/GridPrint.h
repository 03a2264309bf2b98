#pragma once

#include <QDate>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>

class GridExportSource;
class QPagedPaintDevice;

// A list grid on paper: the title centred at the top of every page, the column
// titles again on every page, the rows with their text wrapped (a row grows as
// tall as its longest cell needs), the footer rows after the last row, and
// "第 N 页  共 M 页" with the date centred at the bottom. The columns keep the
// proportions they have on screen and fill the page's width.
namespace GridPrint {

// The page footer; &[page], &[pages] and &[date] are filled in.
inline constexpr QStringView PageFooter = u"第 &[page] 页  共 &[pages] 页          &[date]";
QString pageFooter(int page, int pages, QDate date);

// 黑体 where it is installed, otherwise a sans-serif font that has Chinese.
QString titleFamily();
QFont titleFont(); // bold, 14 pt
QFont bodyFont();

// Places rows one below the other on pages whose body is `bodyHeight` high, below
// the column titles that head every page. A row taller than a whole page gets a
// page of its own and is cut at its bottom.
class Pagination
{
public:
    Pagination(double headerHeight, double bodyHeight);
    // The page (from 0) the next row of `height` lands on, and where on it.
    int place(double height);
    double top() const { return m_lastTop; } // of the row placed last, below the titles
    int pages() const { return m_page + 1; }

private:
    double m_headerHeight;
    double m_bodyHeight;
    int m_page = 0;
    double m_used = 0; // below the titles on the current page
    double m_lastTop = 0;
    bool m_empty = true; // the current page holds no row yet
};

struct Job
{
    QString title;
    QList<int> widths; // the columns' widths on screen, in the order shown
    QDate date;
    // A fresh reading of the rows each time it is called: the rows are read once
    // to count the pages and once to paint them, never held all at once.
    std::function<std::unique_ptr<GridExportSource>()> rows;
};

// Paints every page of `job` on `device` (a printer, a PDF writer) and returns the
// number of pages. Throws DbError: from the rows, or when the device cannot be painted on.
int print(QPagedPaintDevice &device, const Job &job);

} // namespace GridPrint
