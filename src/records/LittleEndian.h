#pragma once

#include <QByteArray>
#include <QtEndian>

// Appends whole numbers as the binary Office formats store them: little-endian.
namespace LittleEndian {

inline void put16(QByteArray &bytes, quint16 value)
{
    char raw[2];
    qToLittleEndian(value, raw);
    bytes.append(raw, 2);
}

inline void put32(QByteArray &bytes, quint32 value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

} // namespace LittleEndian
