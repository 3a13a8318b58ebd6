#pragma once

#include <QtTest>

// The lying servers are Python scripts on the Linux side. Under Wine a
// Windows test can start one but not read its pipes (the port it listens
// on, the requests it saw), so the Windows suites skip what needs one;
// there the in-process loopback services cover the main paths.
#ifdef Q_OS_WIN
#define SKIP_WITHOUT_SCRIPTED_SERVER() QSKIP("needs the Linux-side scripted server's pipes")
#else
#define SKIP_WITHOUT_SCRIPTED_SERVER() static_cast<void>(0)
#endif
