# ui/: our window framework: frameless windows, control kinds, layout tables,
# keyboard, native window, event pump, Qt's fonts and translations.
kivo_sources(QT accessibility.cpp accessibility.h controls.cpp controls.h eventpump.cpp eventpump.h
             framelesswindow.cpp
             framelesswindow.h keyboard.cpp keyboard.h layout.cpp layout.h localisation.cpp
             localisation.h nativewindow.h)
kivo_sources(LINUX_QT linux/nativewindow_linux.cpp)
kivo_sources(WIN_QT win/nativewindow_win.cpp)
