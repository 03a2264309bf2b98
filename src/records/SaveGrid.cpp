#include "records/SaveGrid.h"

#include "common/Prompter.h"
#include "data/DbError.h"
#include "records/GridExportSource.h"
#include "ui/GridView.h"

#include <QComboBox>
#include <QFileDialog>
#include <QProgressDialog>

#include <limits>

namespace SaveGrid {

std::optional<ExportTarget> askTarget(QWidget *parent, const QString &defaultName)
{
    QFileDialog dialog(parent, DialogCaption.toString());
    // Qt's own dialog everywhere: a desktop's native one may add an extension of its
    // choosing, and the extension rule is ours.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList labels = GridExport::filterLabels();
    dialog.setNameFilters(labels);
    // The dialog folds the runs of blanks in the labels into one; its list of types
    // shows them as written, and the choice is read by position.
    auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    if (types && types->count() == labels.size()) {
        for (int i = 0; i < labels.size(); ++i)
            types->setItemText(i, labels.at(i));
    }
    dialog.selectNameFilter(labels.first());
    dialog.selectFile(defaultName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    int choice = types ? types->currentIndex() + 1 : 0;
    if (choice < 1) {
        const QString chosen = dialog.selectedNameFilter().simplified();
        for (int i = 0; i < labels.size(); ++i) {
            if (labels.at(i).simplified() == chosen)
                choice = i + 1;
        }
    }
    return GridExport::target(choice, dialog.selectedFiles().first());
}

ExportResult writeWithProgress(GridExportSource &source, const ExportTarget &target, QWidget *parent)
{
    const qint64 total = source.rowCount();
    const int maximum = total > 0 ? int(qMin<qint64>(total, std::numeric_limits<int>::max())) : 0;
    QProgressDialog progress(ProgressLabel.toString(), CancelButton.toString(), 0, maximum, parent);
    progress.setObjectName(QStringLiteral("exportProgress"));
    progress.setWindowTitle(ProgressCaption.toString());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    // A modal progress dialog lets the events through on every value it is given,
    // so its cancel button is seen while the rows are written.
    const ExportResult result
        = GridExport::write(source, target.fileName, target.format, [&](qint64 done, qint64) {
              progress.setValue(int(qMin<qint64>(done, maximum)));
              return !progress.wasCanceled();
          });
    progress.close();
    return result;
}

} // namespace SaveGrid

void savegrid(GridView &grid, const QString &defaultName, Prompter &prompter)
{
    Prompter::AskingWindow asking(prompter, grid.window());
    if (const std::optional<ExportTarget> target = SaveGrid::askTarget(grid.window(), defaultName)) {
        try {
            const std::unique_ptr<GridExportSource> source = grid.exportSource();
            SaveGrid::writeWithProgress(*source, *target, grid.window());
        } catch (const DbError &error) {
            prompter.warn(error.displayText());
            return;
        }
    }
    prompter.inform(GridExport::OperationDone.toString());
}
