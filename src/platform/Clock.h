#pragma once

#include <QDateTime>
#include <QElapsedTimer>

namespace wxa {

// The time sources of the program: the wall clock (log stamps, dated names)
// and a monotonic clock for every duration and deadline. Tests use
// TestClock and move time by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Milliseconds on a monotonic scale with an arbitrary origin.
    virtual qint64 monotonicMs() const = 0;
    // Microseconds on the same monotonic scale.
    virtual qint64 monotonicUs() const { return monotonicMs() * 1000; }
};

class SystemClock final : public Clock {
public:
    SystemClock() { timer_.start(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 monotonicMs() const override { return timer_.elapsed(); }
    qint64 monotonicUs() const override { return timer_.nsecsElapsed() / 1000; }

private:
    QElapsedTimer timer_;
};

class TestClock final : public Clock {
public:
    explicit TestClock(QDateTime start = QDateTime(QDate(2026, 12, 13), QTime(10, 0))) : now_(std::move(start)) {}
    QDateTime now() const override { return now_; }
    qint64 monotonicMs() const override { return us_ / 1000; }
    qint64 monotonicUs() const override { return us_; }

    void setNow(const QDateTime& t) { now_ = t; }
    void advanceMs(qint64 ms) { advanceUs(ms * 1000); }
    void advanceUs(qint64 us) {
        // The wall clock moves by the whole milliseconds the monotonic clock
        // crosses, so that small steps add up the same on both.
        now_ = now_.addMSecs((us_ + us) / 1000 - us_ / 1000);
        us_ += us;
    }

private:
    QDateTime now_;
    qint64 us_ = 0;
};

}  // namespace wxa
