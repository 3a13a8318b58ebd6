// The HTTP client module's entry: the one binary of the program on Linux
// that links Qt Network.

#include "web/qthttpclient.h"

#include <QObject>

class HttpClientModule final : public QObject, public QtHttpClient
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KivoHttpClient_iid)
    Q_INTERFACES(HttpClient)
};

#include "httpclientplugin_linux.moc"
