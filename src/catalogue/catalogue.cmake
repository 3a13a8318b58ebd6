# catalogue/: category links, the catalogue table, the feed, reminders.
kivo_sources(PORTABLE catalogue.cpp catalogue.h reminders.cpp reminders.h)
kivo_sources(LOGIC cataloguefeed.cpp cataloguefeed.h)
kivo_sources(QT categorynavigation.cpp categorynavigation.h packageicons.cpp packageicons.h
             timedmessage.cpp timedmessage.h)
