#pragma once

// The program's own memory as the system counts it, read from inside the
// process being measured: resident set on Linux, working set on Windows.
// In KiB; -1 when it cannot be read.

long residentKiB();
// The largest it has been so far; -1 where only an outside tool sees it.
long peakResidentKiB();
