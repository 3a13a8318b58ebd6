// The HTTP client module's entry: the one binary of the program on Linux
// that links Qt Network.

#include "web/qthttpclient.h"

#include <QNetworkProxyFactory>
#include <QObject>
#include <QUrl>

#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace {

// The system's proxy library unloads its modules when Qt's reader of it
// ends, at exit. Where the desktop names a proxy script, the module that
// runs scripts has started a script engine whose collector thread may still
// be running then, in code that is gone: the process crashed at its end.
// The modules are made now, by one question, and kept for the process.
void keepProxyModulesLoaded()
{
    const QUrl any(QStringLiteral("http://localhost/"));
    QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(any));
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/libproxy/"))
                dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

} // namespace

class HttpClientModule final : public QObject, public QtHttpClient
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KivoHttpClient_iid)
    Q_INTERFACES(HttpClient)
public:
    HttpClientModule() { keepProxyModulesLoaded(); }
};

#include "httpclientplugin_linux.moc"
