#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A SANE configuration of the test's own, so that scans use SANE's virtual "test"
// device and never a scanner of the machine. SANE reads SANE_CONFIG_DIR once per
// process: create this before the first scan and rewrite its files between cases.
class SaneTestConfig
{
public:
    SaneTestConfig() { qputenv("SANE_CONFIG_DIR", m_dir.path().toLocal8Bit()); }

    bool isValid() const { return m_dir.isValid(); }

    // The "test" backend with these lines of its own configuration (test.conf).
    bool useTestDevice(const QByteArray &testConf = {})
    {
        return write(QStringLiteral("dll.conf"), "test\n") && write(QStringLiteral("test.conf"), testConf);
    }
    // No backend at all: SANE finds no scanner.
    bool useNoDevice() { return write(QStringLiteral("dll.conf"), {}); }

private:
    bool write(const QString &name, const QByteArray &content)
    {
        QFile file(QDir(m_dir.path()).filePath(name));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
    }

    QTemporaryDir m_dir;
};
