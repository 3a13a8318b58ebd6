// The plain-C++ logic as 32-bit and as 64-bit Windows code: the same answers
// as on Linux, and the texts in code page 936 through the system's conversion.

#include "catalogue/catalogue.h"
#include "catalogue/reminders.h"
#include "system/codepage.h"
#include "system/profile.h"
#include "update/transportcipher.h"
#include "update/updatelogic.h"
#include "wintest.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

// The build folder's architecture (KIVO_MINGW_ARCH) is the one compiled for.
static_assert(sizeof(void*) == KIVO_POINTER_BYTES, "built for another architecture");

TEST(cipherKnownAnswers)
{
    const std::string key = "KIVOLAUNCHERUPDATE,NOTESKY";
    CHECK_EQ(encodeTransportText("Hello", key), std::string("EFD198F971"));
    CHECK_EQ(encodeTransportText("abc", "A"), std::string("843434"));
    CHECK_EQ(decodeTransportText("6BEE181899F732BB", "", true, "ignored"), std::string("zero key"));
    // The default key is used when the caller's is not to be used.
    CHECK_EQ(decodeTransportText("EFD198F971", "wrong", false, key), std::string("Hello"));
}

namespace {

// The script's lines as cmd reads them from the file: split at CR LF, with
// no line break after the last. A CR or LF on its own would end a line for
// one reader and not another, so any is reported.
std::vector<std::string> crLfLines(const std::string& bytes, bool& strayBreak)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    strayBreak = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            lines.push_back(bytes.substr(from, i - from));
            from = ++i + 1;
        } else if (bytes[i] == '\r' || bytes[i] == '\n') {
            strayBreak = true;
        }
    }
    lines.push_back(bytes.substr(from));
    return lines;
}

// The first line that is command (whose word cmd reads in any case) followed
// by exactly rest; -1 if none. The rest is compared byte for byte, since
// GBK's second bytes may be ASCII letters.
int lineOf(const std::vector<std::string>& lines, const std::string& command,
           const std::string& rest)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.size() != command.size() + rest.size()
            || line.compare(command.size(), rest.size(), rest) != 0)
            continue;
        bool same = true;
        for (std::size_t k = 0; k < command.size(); ++k)
            same = same
                && std::tolower(static_cast<unsigned char>(line[k]))
                    == std::tolower(static_cast<unsigned char>(command[k]));
        if (same)
            return int(i);
    }
    return -1;
}

// What cmd expands in a line: "%%" is a plain "%", "%0".."%9" an argument,
// "%name%" a variable. (GBK's second bytes are never "%".)
std::vector<std::string> percentExpansions(const std::string& line)
{
    std::vector<std::string> found;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '%')
            continue;
        if (i + 1 < line.size() && line[i + 1] == '%') {
            ++i;
        } else if (i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '9') {
            found.push_back(line.substr(i, 2));
            ++i;
        } else {
            const std::size_t end = line.find('%', i + 1);
            found.push_back(line.substr(i, end == std::string::npos ? end : end - i + 1));
            if (end == std::string::npos)
                break;
            i = end;
        }
    }
    return found;
}

// The whole number after marker in line, or -1.
int numberAfter(const std::string& line, const std::string& marker)
{
    const std::size_t at = line.find(marker);
    if (at == std::string::npos)
        return -1;
    std::size_t i = at + marker.size();
    int value = -1;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
        value = (value < 0 ? 0 : value * 10) + (line[i] - '0');
    return value;
}

} // namespace

// The script as the update writes it (the program's own function, in code
// page 936), read the way cmd reads it.
TEST(replacementScriptBytes)
{
    struct Row
    {
        const char* name; // the program's file name, UTF-8
        std::int64_t oldProcess;
        const char* gbkInScript; // that name inside the script: GBK, each "%" doubled
    };
    const Row rows[] = {
        {"kivo-launcher.exe", 4242, "kivo-launcher.exe"},
        {"kivo 100% a%TEMP%b.exe", 7, "kivo 100%% a%%TEMP%%b.exe"},
        {"设计师 & (1).exe", 4000001, "\xC9\xE8\xBC\xC6\xCA\xA6 & (1).exe"},
    };
    for (const Row& r : rows) {
        std::printf("  name %s, process %lld\n", r.name, static_cast<long long>(r.oldProcess));
        const std::string text = replacementScript(r.name, r.oldProcess);
        // Written for cmd.exe in code page 936, no byte-order mark, nothing lost.
        const auto gbk = utf8ToGbk(text);
        REQUIRE(gbk.has_value());
        CHECK_EQ(gbkToUtf8(*gbk), std::optional<std::string>(text));
        CHECK(gbk->rfind("@echo off\r\n", 0) == 0);
        CHECK(gbk->find('\0') == std::string::npos);

        bool strayBreak = true;
        const std::vector<std::string> lines = crLfLines(*gbk, strayBreak);
        CHECK(!strayBreak);
        REQUIRE(lines.size() >= 4);

        const std::string old = std::string("\"") + r.gbkInScript + "\"";
        // 已更新_ is D2D1 B8FC D0C2 in code page 936.
        const std::string updated
            = std::string("\"\xD2\xD1\xB8\xFC\xD0\xC2_") + r.gbkInScript + "\"";
        const std::string download = std::string("\"") + DOWNLOAD_FILE_NAME + "\"";
        CHECK(gbk->find(updated) != std::string::npos);

        // Every file name is quoted: with the quoted forms taken out, none is left.
        std::string rest = *gbk;
        for (const std::string& quoted : {updated, old, download}) {
            std::size_t at = 0;
            while ((at = rest.find(quoted)) != std::string::npos)
                rest.replace(at, quoted.size(), "|");
        }
        CHECK(rest.find(r.gbkInScript) == std::string::npos);
        CHECK(rest.find(DOWNLOAD_FILE_NAME) == std::string::npos);
        // cmd expands only the script's counter, its own path and the system
        // folder, never part of a name.
        for (const std::string& line : lines)
            for (const std::string& expansion : percentExpansions(line))
                CHECK(expansion == "%n%" || expansion == "%0" || expansion == "%SystemRoot%");
        // The system's programs by their full path, never by a bare name that
        // cmd would look for in the program's folder first.
        const std::string system = "\"%SystemRoot%\\System32\\";
        for (const char* program : {"tasklist", "find", "ping", "taskkill"}) {
            bool called = false;
            for (const std::string& line : lines) {
                std::string lower = line;
                for (char& c : lower)
                    c = char(std::tolower(static_cast<unsigned char>(c)));
                CHECK(lower.find(std::string(program) + " ") == std::string::npos); // a bare name
                called = called || line.find(system + program + ".exe\" ") != std::string::npos;
            }
            CHECK(called);
        }

        // First the wait for the old program, by its process id; the CSV field
        // is matched with its quotes, so that 42 is not found in 4242.
        const std::string pid = std::to_string(r.oldProcess);
        int waitLine = -1;
        for (std::size_t i = 0; i < lines.size() && waitLine < 0; ++i)
            if (lines[i].find("tasklist.exe\" /fi \"PID eq " + pid + "\"") != std::string::npos
                && lines[i].find("find.exe\" \"\"\"" + pid + "\"\"\"") != std::string::npos)
                waitLine = int(i);
        // Then any earlier updated build holding the new name is ended, the
        // download moved into that name over whatever had it; only when the
        // move worked is the old program deleted (retried while it is still
        // there) and the new build started under an empty title; last, the
        // script goes.
        const int killLine = lineOf(lines, system + "taskkill.exe\" /f /im ", updated);
        const int moveLine = lineOf(lines, "move /y ", download + " " + updated + " >nul");
        const int checkLine = lineOf(lines, "if exist ", download + " goto end");
        const int deleteLine = lineOf(lines, "Del ", old);
        const int startLine = lineOf(lines, "start ", "\"\" " + updated);
        const int endLine = lineOf(lines, ":end", "");
        CHECK(waitLine >= 0);
        CHECK(waitLine < killLine && killLine < moveLine);
        CHECK(moveLine + 1 == checkLine && checkLine < deleteLine && deleteLine < startLine);
        CHECK(startLine < endLine);
        const int last = int(lines.size()) - 1;
        CHECK(lineOf(lines, "Del ", "%0 & Exit") == last
              || (lineOf(lines, "Del ", "%0") == last - 1 && lineOf(lines, "Exit", "") == last));
        CHECK(endLine == last - 1 || endLine == last - 2);

        // Every loop jumps back to a label above it, pauses, and counts on the
        // one counter, so that all the waiting together stays within 30 seconds.
        const int counterLine = lineOf(lines, "set ", "n=0");
        bool waitLoops = false;
        bool deleteRetries = false;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::size_t go = lines[i].find("goto ");
            if (go == std::string::npos)
                continue;
            const std::size_t labelEnd = lines[i].find_first_of(" )", go + 5);
            const int label = lineOf(lines, ":", lines[i].substr(go + 5, labelEnd - go - 5));
            if (int(i) == checkLine) {
                CHECK(label == endLine); // the one jump forward: past the start
                continue;
            }
            CHECK(counterLine >= 0 && counterLine < label && label < int(i));
            const int rounds = numberAfter(lines[i], "if %n% lss ");
            const int pings = numberAfter(lines[i], "ping.exe\" -n ");
            CHECK(lines[i].find("set /a n+=1") != std::string::npos);
            CHECK(rounds >= 1 && pings >= 2 && rounds * (pings - 1) <= 30);
            waitLoops = waitLoops || (label < waitLine && waitLine <= int(i));
            deleteRetries = deleteRetries
                || (label < deleteLine && deleteLine < int(i) && int(i) < startLine
                    && lines[i].find("if exist " + old + " ") != std::string::npos);
        }
        CHECK(waitLoops);
        CHECK(deleteRetries);
    }
    // A name code page 936 cannot hold gives no script at all, never one with "?".
    CHECK(!utf8ToGbk(replacementScript("한국.exe", 4242)).has_value());
}

TEST(progressArithmetic)
{
    struct Row
    {
        std::int64_t done;
        double total;
        int position;
    };
    const Row rows[] = {{500, 0.0, 0}, {0, 1000.0, 0}, {5, 1000.0, 1},
                        {4, 1000.0, 0}, {1000, 1000.0, 100}, {1, 3.0, 33}};
    for (const Row& r : rows)
        CHECK_EQ(progressPosition(r.done, r.total), r.position);
    CHECK_EQ(progressLine(42), std::string("稍等一下，程序已更新了：42%"));
}

TEST(codePage936Conversions)
{
    const auto note = utf8ToGbk(usageNoteUtf8());
    REQUIRE(note.has_value());
    CHECK(note->find("2024.07.07 \xA8\x43 3.9.11.19") != std::string::npos); // en dash
    CHECK_EQ(gbkToUtf8(*note), std::optional<std::string>(usageNoteUtf8()));
    // What GBK cannot hold is refused, not turned into "?".
    CHECK(!utf8ToGbk("\xF0\x9F\x98\x80").has_value());
    CHECK(!gbkToUtf8("\xFF\xFF").has_value());
}

TEST(catalogueAndProfileText)
{
    CHECK_EQ(catalogueTable().size(), std::size_t(198));
    const CatalogueEntry* ps = findCatalogueEntry("ps");
    REQUIRE(ps != nullptr);
    CHECK_EQ(catalogueFileName(*ps), std::string("PS 2023.zip"));
    CHECK_EQ(setProfileString("[a]\r\nx=1\r\n", "Music configuration", "configuration", "1"),
             std::string("[a]\r\nx=1\r\n[Music configuration]\r\nconfiguration=1\r\n"));
    CHECK_EQ(profileInt(" -12abc"), -12);
}

int main()
{
    return wintest::runAll();
}
