#pragma once

#include <QList>
#include <QString>

// How the operator arranged a grid's columns, kept between runs in a section of an
// INI file beside the program (GB18030 text with CR LF, like the program's other
// text files). Each column is found again by its name.
struct GridColumnLayout
{
    QString name;
    int width = 0;
    bool hidden = false;

    bool operator==(const GridColumnLayout &) const = default;
};

namespace GridLayout {

// The columns of `section`, in the order shown; empty when the file or the section
// is missing. Lines it does not understand are passed over. Throws DbError when the
// file exists but cannot be read.
QList<GridColumnLayout> read(const QString &path, const QString &section);

// Replaces `section` with `columns`, keeping the file's other sections as they
// were; creates the file when missing. Throws DbError when it cannot be written.
void write(const QString &path, const QString &section, const QList<GridColumnLayout> &columns);

} // namespace GridLayout
