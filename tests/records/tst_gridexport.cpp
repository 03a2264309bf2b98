#include <QTest>
class TestGridExport : public QObject
{
    Q_OBJECT
};
QTEST_GUILESS_MAIN(TestGridExport)
#include "tst_gridexport.moc"
