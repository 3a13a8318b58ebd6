# The plain-C++ logic that builds for every target, 32-bit Windows included:
# bytes, addresses, tables and rules, with no Qt and no third-party library.
set(KIVO_PORTABLE_LOGIC_SOURCES)
foreach(_file
        config/buildsettings.cpp config/buildsettings.h
        config/siteaddresses.cpp config/siteaddresses.h
        catalogue/reminders.cpp catalogue/reminders.h
        platform/timedbox.cpp platform/timedbox.h
        catalogue/catalogue.cpp catalogue/catalogue.h
        music/clicksound.cpp music/clicksound.h
        music/playlist.cpp music/playlist.h
        net/background.h
        net/fetchtext.h
        net/transportcipher.cpp net/transportcipher.h
        platform/codepage.h
        platform/filehide.h
        platform/filename.cpp platform/filename.h
        platform/profile.cpp platform/profile.h
        platform/sound.h
        update/updatelogic.cpp update/updatelogic.h)
    list(APPEND KIVO_PORTABLE_LOGIC_SOURCES "${CMAKE_CURRENT_LIST_DIR}/${_file}")
endforeach()

# The Windows side of the platform layer that needs no Qt: the 32-bit
# adapters' build and the Windows program link the same files.
set(KIVO_WINDOWS_PLATFORM_SOURCES)
foreach(_file
        platform/win/background_win.cpp
        platform/win/profile_win.cpp
        platform/win/shell_win.cpp
        platform/win/sound_win.cpp
        platform/win/timedmessage_win.cpp
        platform/win/winplatform.h
        platform/win/wintext.cpp)
    list(APPEND KIVO_WINDOWS_PLATFORM_SOURCES "${CMAKE_CURRENT_LIST_DIR}/${_file}")
endforeach()
set(KIVO_WINDOWS_PLATFORM_LIBRARIES wininet winmm shell32 user32)
