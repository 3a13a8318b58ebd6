// fetchText over WinINet against the loopback server that the test script
// starts (fetch_server.py).
//
//   tst_win_fetch.exe PORT

#include "transfer/fetchtext.h"
#include "wintest.h"

#include <string>

namespace {

std::string g_base;
int g_pumped = 0;

void countPump()
{
    ++g_pumped;
}

} // namespace

TEST(bodyAsText)
{
    CHECK_EQ(fetchText(g_base + "/text"), std::string("plain text"));
    // The body ends at its first zero byte; an error page's body counts.
    CHECK_EQ(fetchText(g_base + "/zero"), std::string("before"));
    CHECK_EQ(fetchText(g_base + "/missing"), std::string("no such page"));
}

TEST(requestAsTheSystemSendsIt)
{
    // Backslashes become slashes, the query's included; the agent is ours.
    CHECK_EQ(fetchText(g_base + "\\echo\\path?q=a\\b"), std::string("/echo/path?q=a/b"));
    CHECK_EQ(fetchText(g_base + "/agent"), std::string("rada.viz"));
}

TEST(longBodyInBlocksWithEventsBetween)
{
    g_pumped = 0;
    const std::string body = fetchText(g_base + "/long", {}, &countPump);
    CHECK_EQ(body.size(), std::size_t(10000));
    CHECK(body.find_first_not_of('k') == std::string::npos);
    CHECK(g_pumped >= 5); // 2048-byte blocks and the end
}

TEST(failuresGiveEmptyText)
{
    CHECK_EQ(fetchText("http://127.0.0.1:1/nothing-listens"), std::string());
    CHECK_EQ(fetchText("file:///C:/windows/win.ini"), std::string());
    CHECK_EQ(fetchText("ftp://127.0.0.1/x"), std::string());
    CHECK_EQ(fetchText(""), std::string());
}

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::printf("usage: tst_win_fetch.exe PORT\n");
        return 2;
    }
    g_base = std::string("http://127.0.0.1:") + argv[1];
    return wintest::runAll();
}
