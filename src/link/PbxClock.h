#pragma once

#include <QByteArray>
#include <QDateTime>
#include <optional>

namespace wxa::link {

class Link;

// The PBX clock's record: day of month, month, year within the century, day
// of week (Sunday 0), hour, minute, second and the PM flag, one byte each.
// Twelve-hour markets code the hour 1 to 12 with the PM flag; 24-hour
// markets code the morning the same way (midnight is 12 without the flag)
// and the afternoon as 12 to 23 with the flag.
namespace clockrecord {

inline constexpr int Size = 8;
// The years the PBX clock covers: a year byte of 94 to 99 is 1994 to 1999,
// 0 to 93 is 2000 to 2093.
inline constexpr int FirstYear = 1994;
inline constexpr int LastYear = 2093;

bool inClockYears(int year);
int yearOfByte(int yearByte);

// The record of a date and time; the date's year must lie in the clock's
// years.
QByteArray encode(const QDateTime& when, bool twelveHour);
// The date and time of a record as the PBX sent it; nothing when a byte is
// out of its range or the date does not exist. A PM flag other than 1
// counts as AM; the day of week is not used.
std::optional<QDateTime> decode(const QByteArray& record, bool twelveHour);

// The time of a read record as the window keeps it: hour, minute and
// second in decimal without leading zeros ("9:5:0").
QString timeText(const QTime& t);

}  // namespace clockrecord

// GetSystemTime and SetSystemTime over the link. Every failure is reported
// by the link (a missing reply, a refusal, a damaged reply); a record whose
// date or time is out of range counts as a damaged reply.
class PbxClock {
public:
    PbxClock(Link& link, bool twelveHour) : link_(link), twelveHour_(twelveHour) {}

    std::optional<QDateTime> getSystemTime();
    // The year must lie in the clock's years (the caller refuses others).
    bool setSystemTime(const QDateTime& when);

private:
    Link& link_;
    bool twelveHour_;
};

}  // namespace wxa::link
