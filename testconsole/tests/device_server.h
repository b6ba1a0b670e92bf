#pragma once
// The device server's stand-in for the console tests: started on loopback
// with a scenario, and a current directory whose qv7cli.ini names it.
#include <QString>
#include <QTemporaryDir>

#include "peers/deviceserver/sim_process.h"

namespace testconsole::test {

class DeviceServer {
public:
    // Starts deviceserver-sim with the scenario text; check Started().
    explicit DeviceServer(const QString& scenario);
    ~DeviceServer();
    DeviceServer(const DeviceServer&) = delete;
    DeviceServer& operator=(const DeviceServer&) = delete;

    bool Started() const { return tcpPort_ > 0; }
    // Ends the server, and with it every connection it holds.
    void Stop();
    int TcpPort() const { return tcpPort_; }
    // What the server wrote on stderr so far.
    QString Log() const;

private:
    QTemporaryDir dir_;
    deviceserver::SimProcess process_;
    int tcpPort_ = 0;
};

// Makes a fresh temporary directory current and writes a qv7cli.ini there
// naming 127.0.0.1 and the port; port 0 writes one that leads nowhere (a
// closed loopback port), so that no device is found without any broadcast.
class WorkingDirectory {
public:
    explicit WorkingDirectory(int tcpPort);
    ~WorkingDirectory();
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

    // Points the configuration at another server.
    void UseServer(int tcpPort);

private:
    QTemporaryDir dir_;
    QString previous_;
};

}  // namespace testconsole::test
