// The HTTP client on Windows: linked into the one-file program.

#include "web/httpclient.h"

#include "web/qthttpclient.h"

HttpClient* httpClient(QString*)
{
    static QtHttpClient client;
    return &client;
}
