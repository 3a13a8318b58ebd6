# config/: settings of the build and the site-address rules every layer reads.
kivo_sources(PORTABLE buildsettings.cpp buildsettings.h contentrange.cpp contentrange.h
             siteaddresses.cpp siteaddresses.h
             textrules.cpp textrules.h)
