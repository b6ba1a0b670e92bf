/*
 * Runs the device server simulator on loopback for the console tests and gives them a temporary
 * current directory whose qv7cli.ini points at it. DeviceServer writes the scenario text into its
 * own temporary directory, starts the simulator on that file and keeps the port it reports.
 * WorkingDirectory makes its temporary directory current until it is destroyed and writes the
 * client configuration there. With no server port, it writes one for a loopback port that is known
 * to be closed.
 */
#include "testconsole/tests/device_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <string>

namespace testconsole::test {
namespace {

// A loopback port on which nothing listens.
int ClosedPort() {
    // Binding to port 0, which the zeroed address leaves in place, has the kernel choose a free
    // port; closing the socket afterwards leaves that port with no listener.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 1;  // reserved, never listening, should the probe fail
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    // The socket is closed on both paths, so the port that is returned is never left open.
    close(fd);
    return port;
}

}  // namespace

DeviceServer::DeviceServer(const QString& scenario) {
    const QString path = dir_.filePath("scenario.ini");
    QFile file(path);
    // If the scenario file cannot be written, the constructor returns with tcpPort_ still 0, so
    // Started() reports false.
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(scenario.toUtf8());
    file.close();
    // Started with posix_spawn, as the other tests start it: ThreadSanitizer
    // cannot follow the way QProcess starts a program.
    std::string error;
    if (process_.Start(path.toStdString(), &error, false, dir_.filePath("sim.log").toStdString())) {
        // The port is kept only when Start succeeds; on failure it stays 0.
        tcpPort_ = process_.TcpPort();
    }
}

DeviceServer::~DeviceServer() {
    // Stop runs in the destructor body, before dir_ and its files are removed along with the
    // members.
    Stop();
}

void DeviceServer::Stop() {
    process_.Stop();
}

QString DeviceServer::Log() const {
    QFile file(dir_.filePath("sim.log"));
    // An empty string comes back when no log file exists yet.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// dir_ is declared before previous_, so the temporary directory exists before the old current path
// is saved.
WorkingDirectory::WorkingDirectory(int tcpPort) : previous_(QDir::currentPath()) {
    QDir::setCurrent(dir_.path());
    UseServer(tcpPort);
}

WorkingDirectory::~WorkingDirectory() {
    // The old directory is made current again before dir_ is destroyed, so the directory being
    // removed is no longer current.
    QDir::setCurrent(previous_);
}

void WorkingDirectory::UseServer(int tcpPort) {
    QFile file(dir_.filePath("qv7cli.ini"));
    // Truncate makes each call replace the earlier configuration instead of adding to it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // A port of 0 or less becomes ClosedPort(), so the console finds no device and does not fall
    // back to broadcasting.
    file.write(QStringLiteral("[NET_CONFIG]\r\nHOSTADDR=127.0.0.1\r\nTCPPORT=%1\r\n")
                   .arg(tcpPort > 0 ? tcpPort : ClosedPort())
                   .toLatin1());
}

}  // namespace testconsole::test
