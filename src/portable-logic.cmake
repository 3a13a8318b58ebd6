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
