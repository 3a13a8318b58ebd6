# catalogue/: category links, the catalogue table, the feed, reminders.
kivo_sources(PORTABLE catalogue.cpp catalogue.h reminders.cpp reminders.h
             packagefinder.cpp packagefinder.h hanreadings.cpp hanreadings.h hanreadingdata.h)
kivo_sources(LOGIC cataloguefeed.cpp cataloguefeed.h)
kivo_sources(QT categorynavigation.cpp categorynavigation.h packageicons.cpp packageicons.h
             timedmessage.cpp timedmessage.h)

# The package finder's readings of Han characters, made from Debian's Unihan
# data at build time: the same const table for every target, no ICU.
set(KIVO_HAN_READINGS_SOURCE "/usr/share/unicode/Unihan_Readings.txt.bz2" CACHE FILEPATH
    "Unihan readings (Debian unicode-data) that the pinyin table is made from")
set(_readings "${CMAKE_BINARY_DIR}/generated/hanreadings_table.cpp")
add_custom_command(OUTPUT "${_readings}"
    COMMAND /usr/bin/python3 "${PROJECT_SOURCE_DIR}/scripts/make-readings.py"
            "${KIVO_HAN_READINGS_SOURCE}" "${_readings}"
    DEPENDS "${PROJECT_SOURCE_DIR}/scripts/make-readings.py"
            "${KIVO_HAN_READINGS_SOURCE}"
    COMMENT "Making the pinyin table from Unihan" VERBATIM)
list(APPEND KIVO_SOURCES_PORTABLE "${_readings}")
