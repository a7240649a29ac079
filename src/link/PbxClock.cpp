/*
 * Converts between a QDateTime and the PBX's eight-byte clock record, and carries the clock
 * commands over the link. The Link methods only exchange raw records, each call logged under its
 * command name. PbxClock encodes and decodes those records in its market's hour style, and it
 * reports a record that decodes to nothing as a bad reply.
 */
#include "PbxClock.h"

#include "Link.h"
#include "core/ErrorLog.h"
#include "core/Session.h"

namespace wxa::link {

namespace clockrecord {

bool inClockYears(int year) { return year >= FirstYear && year <= LastYear; }

// LastYear % 100 is 93, so byte 5 gives 2005 and byte 97 gives 1997.
int yearOfByte(int yearByte) { return yearByte <= LastYear % 100 ? 2000 + yearByte : 1900 + yearByte; }

QByteArray encode(const QDateTime& when, bool twelveHour) {
    const QDate d = when.date();
    const QTime t = when.time();
    const int hour = t.hour();
    const bool pm = hour >= 12;
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    // A 24-hour market keeps afternoon hours whole: 15:00 gives hour byte 15 with the PM flag,
    // while a twelve-hour market gives 3 with the flag.
    const int hourByte = twelveHour || !pm ? h12 : hour;
    QByteArray r;
    r.append(char(d.day())).append(char(d.month())).append(char(d.year() % 100));
    r.append(char(d.dayOfWeek() % 7)).append(char(hourByte)).append(char(t.minute())).append(char(t.second()));
    r.append(char(pm ? 1 : 0));
    return r;
}

std::optional<QDateTime> decode(const QByteArray& record, bool twelveHour) {
    if (record.size() != Size) return std::nullopt;
    auto at = [&](int i) { return static_cast<quint8>(record.at(i)); };
    const int h = at(4);
    const bool pm = at(7) == 1;
    int hour = h;
    // Byte 12 is noon with the flag and midnight without it. A 24-hour afternoon byte such as 15
    // is already the full hour.
    if (h == 12) hour = pm ? 12 : 0;
    else if (pm && twelveHour) hour = h + 12;
    // Without this check, a year byte above 99 would fall into yearOfByte's 1900 branch.
    if (at(2) > 99 || hour > 23) return std::nullopt;
    const QDate date(yearOfByte(at(2)), at(1), at(0));
    const QTime time(hour, at(5), at(6));
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(date, time);
}

QString timeText(const QTime& t) { return QStringLiteral("%1:%2:%3").arg(t.hour()).arg(t.minute()).arg(t.second()); }

}  // namespace clockrecord

bool Link::getClockRecord(QByteArray& record) {
    const CheckedReply reply = core::logged(session_.log, QStringLiteral("GetSystemTime"), [&] {
        // The reply must carry exactly one clock record as its payload.
        return exchange(cmd::GetClock, {}, clockrecord::Size, replyLimitMs());
    });
    if (!reported(reply, 0)) return false;
    record = reply.payload;
    return true;
}

bool Link::setClockRecord(const QByteArray& record) {
    return core::logged(session_.log, QStringLiteral("SetSystemTime"), [&] {
        return reported(exchange(cmd::SetClock, record, 0, replyLimitMs()), 0);
    });
}

std::optional<QDateTime> PbxClock::getSystemTime() {
    QByteArray record;
    if (!link_.getClockRecord(record)) return std::nullopt;
    const std::optional<QDateTime> t = clockrecord::decode(record, twelveHour_);
    // A record out of its ranges is no clock reading.
    if (!t) link_.reportCommError(CommError{CommFault::BadReply}, 0);
    return t;
}

bool PbxClock::setSystemTime(const QDateTime& when) {
    return link_.setClockRecord(clockrecord::encode(when, twelveHour_));
}

}  // namespace wxa::link
