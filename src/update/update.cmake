# update/: update worker, release and signatures, replacement script,
# transport cipher.
kivo_sources(PORTABLE transportcipher.cpp transportcipher.h updatelogic.cpp updatelogic.h)
kivo_sources(LOGIC updatesignature.cpp updatestate.h)
kivo_sources(QT updater.cpp updater.h)
kivo_sources(LINUX_QT linux/replacementscript_linux.cpp)
kivo_sources(WIN win/replacementscripttext_win.cpp)
kivo_sources(WIN_QT win/replacementscript_win.cpp)
