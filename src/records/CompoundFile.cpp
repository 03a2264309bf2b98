#include "records/CompoundFile.h"

#include "data/DbError.h"
#include "records/LittleEndian.h"
#include "records/TableWriter.h"

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>

namespace {

constexpr int SectorSize = 512;
constexpr int IdsPerSector = SectorSize / 4;
constexpr int HeaderFatIds = 109; // FAT sector ids the header itself holds
constexpr int MinimumStreamSize = 4096; // smaller streams go to the mini stream

constexpr quint32 DifatSector = 0xFFFFFFFC;
constexpr quint32 FatSector = 0xFFFFFFFD;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FreeSector = 0xFFFFFFFF;
constexpr quint32 NoStream = 0xFFFFFFFF;

using LittleEndian::put16;
using LittleEndian::put32;

QByteArray directoryEntry(const QString &name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    QByteArray entry;
    QByteArray utf16(64, '\0');
    for (int i = 0; i < name.size() && i < 31; ++i)
        qToLittleEndian(name.at(i).unicode(), utf16.data() + 2 * i);
    entry += utf16;
    put16(entry, name.isEmpty() ? 0 : quint16((name.size() + 1) * 2)); // with the terminating zero
    entry.append(char(type));
    entry.append(char(1)); // black: a tree this small needs no colouring
    put32(entry, NoStream); // left sibling
    put32(entry, NoStream); // right sibling
    put32(entry, child);
    entry.append(16 + 4 + 8 + 8, '\0'); // class id, state bits, creation and modification times
    put32(entry, start);
    put32(entry, size);
    put32(entry, 0); // high half of the size
    return entry;
}

} // namespace

namespace CompoundFile {

void write(QIODevice &out, const QString &streamName, const QList<QIODevice *> &parts)
{
    qint64 dataSize = 0;
    for (QIODevice *part : parts)
        dataSize += part->size();
    const qint64 streamSize
        = qMax<qint64>(MinimumStreamSize, (dataSize + SectorSize - 1) / SectorSize * SectorSize);
    const quint32 streamSectors = quint32(streamSize / SectorSize);

    // The FAT covers every sector, its own included; past 109 FAT sectors the
    // list of them continues in DIFAT sectors, which the FAT covers too.
    quint32 fatSectors = 0;
    quint32 difatSectors = 0;
    for (;;) {
        const quint32 total = streamSectors + fatSectors + difatSectors + 1;
        const quint32 fat = (total + IdsPerSector - 1) / IdsPerSector;
        const quint32 difat
            = fat > HeaderFatIds ? (fat - HeaderFatIds + IdsPerSector - 2) / (IdsPerSector - 1) : 0;
        if (fat == fatSectors && difat == difatSectors)
            break;
        fatSectors = fat;
        difatSectors = difat;
    }
    const quint32 firstFat = streamSectors;
    const quint32 firstDifat = firstFat + fatSectors;
    const quint32 directorySector = firstDifat + difatSectors;

    QByteArray header;
    header.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(16, '\0'); // class id
    put16(header, 0x003E); // minor version
    put16(header, 0x0003); // major version: 512-byte sectors
    put16(header, 0xFFFE); // little-endian
    put16(header, 9); // sector size 2^9
    put16(header, 6); // mini sector size 2^6
    header.append(6, '\0');
    put32(header, 0); // directory sectors (always 0 in version 3)
    put32(header, fatSectors);
    put32(header, directorySector);
    put32(header, 0); // transaction signature
    put32(header, MinimumStreamSize);
    put32(header, EndOfChain); // no mini FAT
    put32(header, 0);
    put32(header, difatSectors ? firstDifat : EndOfChain);
    put32(header, difatSectors);
    for (quint32 i = 0; i < HeaderFatIds; ++i)
        put32(header, i < fatSectors ? firstFat + i : FreeSector);
    TableWriting::writeBytes(out, header);

    QByteArray chunk;
    for (QIODevice *part : parts) {
        if (!part->seek(0))
            throw DbError(QStringLiteral("读取临时文件失败"), part->errorString());
        while (!part->atEnd()) {
            chunk = part->read(1 << 16);
            if (chunk.isEmpty())
                throw DbError(QStringLiteral("读取临时文件失败"), part->errorString());
            TableWriting::writeBytes(out, chunk);
        }
    }
    TableWriting::writeBytes(out, QByteArray(streamSize - dataSize, '\0'));

    QByteArray fat;
    fat.reserve(qsizetype(fatSectors) * SectorSize);
    for (quint32 i = 0; i + 1 < streamSectors; ++i)
        put32(fat, i + 1);
    put32(fat, EndOfChain);
    for (quint32 i = 0; i < fatSectors; ++i)
        put32(fat, FatSector);
    for (quint32 i = 0; i < difatSectors; ++i)
        put32(fat, DifatSector);
    put32(fat, EndOfChain); // the directory's one sector
    while (fat.size() < qsizetype(fatSectors) * SectorSize)
        put32(fat, FreeSector);
    TableWriting::writeBytes(out, fat);

    QByteArray difat;
    for (quint32 s = 0; s < difatSectors; ++s) {
        for (quint32 i = 0; i < IdsPerSector - 1; ++i) {
            const quint32 index = HeaderFatIds + s * (IdsPerSector - 1) + i;
            put32(difat, index < fatSectors ? firstFat + index : FreeSector);
        }
        put32(difat, s + 1 < difatSectors ? firstDifat + s + 1 : EndOfChain);
    }
    TableWriting::writeBytes(out, difat);

    QByteArray directory;
    directory += directoryEntry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    directory += directoryEntry(streamName, 2, NoStream, 0, quint32(streamSize));
    directory += directoryEntry(QString(), 0, NoStream, 0, 0);
    directory += directoryEntry(QString(), 0, NoStream, 0, 0);
    TableWriting::writeBytes(out, directory);
}

} // namespace CompoundFile
