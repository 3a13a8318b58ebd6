# app/: who opens whom, the program-wide state, exit clean-up. (main.cpp is
# the program's own, beside the folders.)
kivo_sources(LOGIC appstate.cpp appstate.h)
kivo_sources(QT cataloguefeedloader.cpp cataloguefeedloader.h launcher.cpp launcher.h
             singleinstance.h)
kivo_sources(LINUX_QT linux/singleinstance_linux.cpp)
kivo_sources(WIN_QT win/singleinstance_win.cpp)
