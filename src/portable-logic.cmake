# The plain-C++ logic that builds for every target, 32-bit Windows included:
# bytes, addresses, tables and rules, with no Qt and no third-party library.
set(KIVO_PORTABLE_LOGIC_SOURCES)
foreach(_file
        config/buildsettings.cpp config/buildsettings.h
        config/siteaddresses.cpp config/siteaddresses.h
        catalogue/reminders.cpp catalogue/reminders.h
        system/timedbox.cpp system/timedbox.h
        catalogue/catalogue.cpp catalogue/catalogue.h
        music/clicksound.cpp music/clicksound.h
        music/playlist.cpp music/playlist.h
        system/background.h
        transfer/fetchtext.h
        update/transportcipher.cpp update/transportcipher.h
        system/codepage.h
        system/filehide.h
        web/filename.cpp web/filename.h
        system/profile.cpp system/profile.h
        system/sound.h
        update/updatelogic.cpp update/updatelogic.h)
    list(APPEND KIVO_PORTABLE_LOGIC_SOURCES "${CMAKE_CURRENT_LIST_DIR}/${_file}")
endforeach()

# The Windows side of the platform layer that needs no Qt: the 32-bit
# adapters' build and the Windows program link the same files.
set(KIVO_WINDOWS_PLATFORM_SOURCES)
foreach(_file
        system/win/background_win.cpp
        system/win/profile_win.cpp
        system/win/shellexecute_win.cpp
        system/win/sound_win.cpp
        system/win/timedbox_win.cpp
        system/win/winplatform.h
        system/win/codepage_win.cpp)
    list(APPEND KIVO_WINDOWS_PLATFORM_SOURCES "${CMAKE_CURRENT_LIST_DIR}/${_file}")
endforeach()
set(KIVO_WINDOWS_PLATFORM_LIBRARIES wininet winmm shell32 user32)
