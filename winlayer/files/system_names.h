// How the file functions take names. They take and give them in the ANSI
// code page (Windows-1252) and hand the system their UTF-8 form, as the
// editor needs. A program that takes its names from the system itself (a
// command-line tool, from its arguments) may ask instead that names pass as
// the system's own bytes both ways, as a Windows program does that makes
// UTF-8 its ANSI code page; then any name the system can hold is reached.
#pragma once

namespace layer {

// For the rest of the process. Call it before any file function.
void UseSystemBytesForNames();

} // namespace layer
