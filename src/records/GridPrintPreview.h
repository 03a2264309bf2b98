#pragma once

#include <QDate>
#include <QString>

class GridView;
class Prompter;

// The grid print preview: every row of the grid's visible columns on pages titled
// `title` (see GridPrint), in a preview window from which the operator prints.
namespace GridPrintPreview {

void show(GridView &grid, const QString &title, QDate date, Prompter &prompter);

} // namespace GridPrintPreview
