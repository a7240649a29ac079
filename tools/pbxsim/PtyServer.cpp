/*
 * Bridges a pseudo-terminal to a Peer: bytes the program writes are read in readLine and handed to
 * the Peer, whose outputs are written back at once or after their delay by a single-shot timer.
 * While no program holds the terminal, a 20 ms timer polls the master for hang-up; once a program
 * opens it, reading takes over. When a read hits end of file or an error, the Peer hangs up and
 * polling resumes.
 */
#include "PtyServer.h"

#include "Peer.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace pbxsim {

namespace {
constexpr int LineWatchMs = 20;
}

PtyServer::PtyServer(Peer& pbx) : pbx_(pbx) {
    lineWatch_.setInterval(LineWatchMs);
    QObject::connect(&lineWatch_, &QTimer::timeout, [this] { watchForProgram(); });
}

PtyServer::~PtyServer() {
    delete notifier_;
    if (master_ >= 0) ::close(master_);
}

int openRawPty(QString& path, QString& error, int extraFlags) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | extraFlags);
    // On a failure after the master was opened, it is closed so no descriptor leaks.
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        if (master >= 0) ::close(master);
        return -1;
    }
    termios t{};
    if (::tcgetattr(master, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(master, TCSANOW, &t);
    }
    path = QString::fromLocal8Bit(::ptsname(master));
    return master;
}

QString PtyServer::open(QString& error) {
    QString path;
    master_ = openRawPty(path, error);
    if (master_ < 0) return {};
    notifier_ = new QSocketNotifier(master_, QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, [this] { readLine(); });
    // Until a program opens the terminal, its master side reads as hung up.
    notifier_->setEnabled(false);
    lineWatch_.start();
    return path;
}

void PtyServer::watchForProgram() {
    pollfd p{master_, POLLIN, 0};
    // A zero timeout only samples the state; no POLLHUP means a program now has the terminal open.
    if (::poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP)) {
        lineWatch_.stop();
        notifier_->setEnabled(true);
    }
}

void PtyServer::readLine() {
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    // End of file or any error other than EAGAIN counts as the program having closed the port.
    if (n <= 0) {
        if (n < 0 && errno == EAGAIN) return;
        // The program closed the port.
        pbx_.hangUp();
        notifier_->setEnabled(false);
        lineWatch_.start();
        return;
    }
    for (const Output& out : pbx_.receive(QByteArray(buffer, n))) {
        if (out.delayUs <= 0)
            send(out.bytes);
        else
            QTimer::singleShot(static_cast<int>(out.delayUs / 1000), [this, out] {
                if (arrives(out)) send(out.bytes);
            });
    }
}

void PtyServer::send(const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        // Partial writes continue from where they stopped, and an interrupted write is retried.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // nobody on the line: the bytes are lost
        done += n;
    }
}

}  // namespace pbxsim
