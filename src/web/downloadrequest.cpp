#include "web/downloadrequest.h"

DownloadRequest::DownloadRequest(HttpSession& session, const QUrl& address,
                                 const ExpectedFile& expected, QObject* parent)
    : QObject(parent)
    , m_transfer(session.download(address, expected, *this))
{
}

// The transfer goes first: its partial file with it, and no news after.
DownloadRequest::~DownloadRequest() = default;
