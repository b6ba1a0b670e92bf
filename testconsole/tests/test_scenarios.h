#pragma once
// Scenario texts for deviceserver-sim used by the console tests.
#include <QString>

namespace testconsole::test::scenario {

// Device `number` (1 to 9), named "TRV0000<number>" by its answer-to-reset,
// with its version code and handle word (0: a usable one of its own); every
// device holds the same program files. LATE answers 1.5 s late, HANG never.
inline QString Device(int number, unsigned version, unsigned handle = 0) {
    return QStringLiteral(
               "[device%1]\nversion=0x%2\nhandle=0x%3\n"
               "atr=3B0F00112233445566545256303030303%1\n"
               "file1=ECHO echo\nfile2=NOEX status 0x6981\nfile3=COMM status 3\n"
               "file4=OVER status 0x10000\nfile5=LONG long 600\nfile6=OTHR status 0x6F00\n"
               "file7=DUPL duplicate 300\nfile8=LATE late 1500\nfile9=HANG silent\n")
        .arg(number)
        .arg(version, 8, 16, QChar('0'))
        .arg(handle != 0 ? handle : 0x100u + number, 8, 16, QChar('0'));
}

inline QString Server(int devices) {
    return QStringLiteral("[server]\ndevices=%1\ndeveloper=ALL\n").arg(devices);
}

}  // namespace testconsole::test::scenario
