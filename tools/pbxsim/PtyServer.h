#pragma once

#include <QByteArray>
#include <QString>
#include <QTimer>

class QSocketNotifier;

namespace pbxsim {

class Peer;

// Opens the master side of a new pseudo-terminal, raw from the start (no
// echo, no line editing, no translation of CR): its descriptor and, in
// path, the terminal's path; -1 with the reason in error.
int openRawPty(QString& path, QString& error, int extraFlags = 0);

// Serves a simulator on a pseudo-terminal: a program opens the terminal's
// path as its serial port. When the program lets go of the port the PBX
// hangs up, and waits for the next one.
class PtyServer {
public:
    explicit PtyServer(Peer& pbx);
    ~PtyServer();
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    // Opens the terminal; its path, or empty with the reason in error.
    QString open(QString& error);

private:
    void readLine();
    void watchForProgram();
    void send(const QByteArray& bytes);

    Peer& pbx_;
    int master_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer lineWatch_;
};

}  // namespace pbxsim
