#pragma once
namespace deviceapi {

// Breaks into a debugger when one is attached; otherwise does nothing.
void BreakIntoDebugger();

}  // namespace deviceapi
