#pragma once
// The administrator's password as kestrinctl reads it: typed on the terminal
// after a prompt there, with echo off, when standard input is a terminal;
// otherwise one line of standard input as it comes. Never printed.
#include <string>

namespace kestrinctl {

// The line without its line end ("\n" or "\r\n"); empty at the end of the
// input.
void ReadPassword(std::string& password);

}  // namespace kestrinctl
