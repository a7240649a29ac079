#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QTimer>

namespace pbxsim {

// The PBX's call records (SMDR) as its SMDR port prints them: a heading
// that starts with "*** ", then one record of 82 characters per call (80
// characters and CR LF).
class SmdrRecords {
public:
    static constexpr int RecordSize = 82;

    static QByteArray heading();
    // The record of call number n (from 0), ended at the given time: the
    // station, the line, the number dialled and the duration vary with n.
    static QByteArray record(int n, const QDateTime& end);
};

// Serves the call records on a pseudo-terminal of their own: the heading
// once a program has opened the terminal, then a record at each interval.
class SmdrPty {
public:
    explicit SmdrPty(int intervalMs);
    ~SmdrPty();
    SmdrPty(const SmdrPty&) = delete;
    SmdrPty& operator=(const SmdrPty&) = delete;

    // Opens the terminal; its path, or empty with the reason in error.
    QString open(QString& error);

private:
    void emitNext();
    bool programListens() const;

    int master_ = -1;
    QTimer timer_;
    bool headed_ = false;
    int calls_ = 0;
};

}  // namespace pbxsim
