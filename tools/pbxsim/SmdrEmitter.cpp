/*
 * Makes up call records and prints them on a pseudo-terminal of their own. A timer calls emitNext
 * at each interval. Each call first polls the master side to see whether a program has the
 * terminal open, and if so writes the heading the first time, then the next record. The record for
 * call n is built only from n and the time it ends, so the same n always gives the same station,
 * line, number and duration.
 */
#include "SmdrEmitter.h"

#include "PtyServer.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace pbxsim {

QByteArray SmdrRecords::heading() {
    return "*** KELB STATION MESSAGE DETAIL RECORDING ***\r\n"
           "DATE     TIME     EXT  CO  DIALLED NUMBER              DURATION  COST\r\n";
}

QByteArray SmdrRecords::record(int n, const QDateTime& end) {
    const QByteArray number = QByteArray::number(qint64(4930000) + n * 7919LL);
    const int seconds = 17 + n * 53 % 3600;
    QByteArray r = end.toString(QStringLiteral("dd/MM/yy hh:mm:ss")).toLatin1() + ' ';
    r += QByteArray::number(200 + n % 48).leftJustified(5, ' ');
    r += QByteArray::number(1 + n % 8).rightJustified(2, '0') + "  ";
    r += ("0" + number).leftJustified(28, ' ');
    r += QStringLiteral("%1:%2:%3").arg(seconds / 3600, 2, 10, QLatin1Char('0')).arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
             .arg(seconds % 60, 2, 10, QLatin1Char('0')).toLatin1() + "  ";
    // The currency sign of the PBX's character set is a byte above 127.
    r += "\xA4" + QByteArray::number(seconds * 3 / 100.0, 'f', 2);
    // Padded or cut to 80 characters so that, with CR LF, every record is RecordSize bytes.
    return r.leftJustified(RecordSize - 2, ' ', true) + "\r\n";
}

SmdrPty::SmdrPty(int intervalMs) {
    timer_.setInterval(intervalMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { emitNext(); });
}

SmdrPty::~SmdrPty() {
    if (master_ >= 0) ::close(master_);
}

QString SmdrPty::open(QString& error) {
    QString path;
    // The master is non-blocking, so a full buffer makes write fail at once instead of stalling
    // the timer.
    master_ = openRawPty(path, error, O_NONBLOCK);
    if (master_ < 0) return {};
    timer_.start();
    return path;
}

bool SmdrPty::programListens() const {
    pollfd p{master_, POLLOUT, 0};
    // A hang-up reported on the master is taken to mean that no program holds the terminal open. A
    // failed poll also counts as no listener.
    return ::poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP);
}

void SmdrPty::emitNext() {
    // Records printed while no program listens are lost, as on a printer
    // port with nothing attached; a program that opens the port gets the
    // heading first.
    if (!programListens()) {
        headed_ = false;
        return;
    }
    QByteArray out;
    // Once a listener goes away, headed_ is cleared, so the next program to open the port sees the
    // heading again.
    if (!std::exchange(headed_, true)) out += SmdrRecords::heading();
    out += SmdrRecords::record(calls_++, QDateTime::currentDateTime());
    for (qsizetype done = 0; done < out.size();) {
        const ssize_t n = ::write(master_, out.constData() + done, size_t(out.size() - done));
        if (n < 0 && errno == EINTR) continue;
        // On any error but EINTR, or on a write of nothing, the rest of this output is dropped.
        // The call counter has already moved on.
        if (n <= 0) return;
        done += n;
    }
}

}  // namespace pbxsim
