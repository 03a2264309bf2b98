/*
 * Stands in for Clock in tests: now() returns a stored time, which set() replaces and
 * advanceSeconds() moves forward or back.
 */
#pragma once

#include "common/Clock.h"

// A clock the test sets and advances.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime now = QDateTime(QDate(2024, 5, 3), QTime(14, 7, 9)))
        : m_now(std::move(now))
    {
    }
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &now) { m_now = now; }
    void advanceSeconds(qint64 seconds) { m_now = m_now.addSecs(seconds); }

private:
    QDateTime m_now;
};
