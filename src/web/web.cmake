# web/: browser boxes and their engines, the download box, its requests and
# dialogue, safe file names.
kivo_sources(PORTABLE filename.cpp filename.h)
kivo_sources(QT browserbox.cpp browserbox.h browserengine.h bytesize.h downloaddialog.cpp
             downloaddialog.h downloadrequest.cpp downloadrequest.h downloads.cpp downloads.h
             engineenvironment.cpp engineenvironment.h httpclient.h proxylogins.cpp
             proxylogins.h systemproxy.cpp systemproxy.h)
kivo_sources(LINUX_QT linux/browserbox_linux.cpp linux/downloaddialog_linux.cpp
             linux/engineenvironment_linux.cpp linux/httpclient_linux.cpp)
kivo_sources(WIN_QT win/browserbox_win.cpp win/browserengine_win.cpp win/browserengine_win.h
             win/downloaddialog_win.cpp win/engineenvironment_win.cpp win/httpclient_win.cpp)
kivo_sources(ENGINE_MODULE linux/browserengine_linux.cpp)
# The HTTP client on Qt Network: a module of its own on Linux (with its entry),
# linked into the program on Windows.
kivo_sources(HTTP_CLIENT httpdownload.cpp httpdownload.h qthttpclient.cpp qthttpclient.h)
kivo_sources(HTTP_MODULE linux/httpclientplugin_linux.cpp)
