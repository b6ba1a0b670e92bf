#include "testconsole/tests/device_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "platform/process_info.h"

namespace testconsole::test {
namespace {

// A loopback port on which nothing listens.
int ClosedPort() {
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
    close(fd);
    return port;
}

}  // namespace

DeviceServer::DeviceServer(const QString& scenario) {
    const QString path = dir_.filePath("scenario.ini");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(scenario.toUtf8());
    file.close();
    const QString program =
        QString::fromStdString(platform::ExecutableDirectory()) + "/deviceserver-sim";
    process_.setStandardErrorFile(dir_.filePath("sim.log"));
    process_.start(program, {"--scenario", path, "--bind", "127.0.0.1", "--discovery-port", "0",
                             "--tcp-port", "0"});
    if (!process_.waitForStarted(5000))
        return;
    while (!process_.canReadLine()) {
        if (!process_.waitForReadyRead(5000))
            return;
    }
    const QString line = QString::fromUtf8(process_.readLine());
    const auto match = QRegularExpression(R"(ready udp=(\d+) tcp=(\d+))").match(line);
    if (match.hasMatch())
        tcpPort_ = match.captured(2).toInt();
}

DeviceServer::~DeviceServer() {
    Stop();
}

void DeviceServer::Stop() {
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(3000))
            process_.kill();
        process_.waitForFinished(1000);
    }
}

QString DeviceServer::Log() const {
    QFile file(dir_.filePath("sim.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

WorkingDirectory::WorkingDirectory(int tcpPort) : previous_(QDir::currentPath()) {
    QDir::setCurrent(dir_.path());
    UseServer(tcpPort);
}

WorkingDirectory::~WorkingDirectory() {
    QDir::setCurrent(previous_);
}

void WorkingDirectory::UseServer(int tcpPort) {
    QFile file(dir_.filePath("qv7cli.ini"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(QStringLiteral("[NET_CONFIG]\r\nHOSTADDR=127.0.0.1\r\nTCPPORT=%1\r\n")
                   .arg(tcpPort > 0 ? tcpPort : ClosedPort())
                   .toLatin1());
}

}  // namespace testconsole::test
