#pragma once

#include <QList>
#include <QString>

class QIODevice;

// The container of a .xls file (the OLE2 "compound file" with 512-byte sectors),
// holding the one stream the workbook needs and nothing else.
namespace CompoundFile {

// Writes a compound file whose single stream `streamName` holds the bytes of
// `parts` one after another, each read whole from its start. The stream is padded
// with zero bytes to at least 4096 bytes: smaller streams would belong in the
// mini stream, which this writer does not make, and readers of a workbook stop at
// its last end-of-file record. Throws DbError when a write fails.
void write(QIODevice &out, const QString &streamName, const QList<QIODevice *> &parts);

} // namespace CompoundFile
