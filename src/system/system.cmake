# system/: profile files, shell, sound, clipboard, timed box, program exit,
# child processes, termination, code pages, hidden files, files by UTF-8
# name, folders, background threads.
kivo_sources(PORTABLE background.h codepage.h filehide.h files.cpp files.h profile.cpp profile.h
             sound.h timedbox.cpp timedbox.h)
kivo_sources(LOGIC childprocesses.h programexit.cpp programexit.h)
kivo_sources(QT clipboard.cpp clipboard.h folders.h scriptrunner.h shell.cpp shell.h termination.h)
kivo_sources(LINUX linux/background_linux.cpp linux/childprocesses_linux.cpp
             linux/codepage_linux.cpp linux/filehide_linux.cpp linux/files_linux.cpp
             linux/profile_linux.cpp linux/programexit_linux.cpp linux/sound_linux.cpp)
kivo_sources(LINUX_QT linux/folders_linux.cpp linux/scriptrunner_linux.cpp linux/shell_linux.cpp
             linux/termination_linux.cpp)
kivo_sources(WIN win/background_win.cpp win/codepage_win.cpp win/filehide_win.cpp win/files_win.cpp
             win/profile_win.cpp win/shellexecute_win.cpp win/sound_win.cpp win/timedbox_win.cpp
             win/winplatform.h)
kivo_sources(WIN_LOGIC win/childprocesses_win.cpp win/programexit_win.cpp)
kivo_sources(WIN_QT win/folders_win.cpp win/scriptrunner_win.cpp win/shell_win.cpp
             win/termination_win.cpp)
list(APPEND KIVO_WINDOWS_SYSTEM_LIBRARIES winmm shell32 user32 ole32 uuid)
