// The plain-C++ logic as 32-bit Windows code: the same answers as on Linux,
// and the texts in code page 936 through the system's conversion.

#include "catalogue/catalogue.h"
#include "catalogue/reminders.h"
#include "update/transportcipher.h"
#include "system/codepage.h"
#include "system/profile.h"
#include "update/updatelogic.h"
#include "wintest.h"

#include <string>

static_assert(sizeof(void*) == 4, "the Windows test programs are 32-bit");

TEST(cipherKnownAnswers)
{
    const std::string key = "KIVOLAUNCHERUPDATE,NOTESKY";
    CHECK_EQ(EncodeTransportText("Hello", key), std::string("EFD198F971"));
    CHECK_EQ(EncodeTransportText("abc", "A"), std::string("843434"));
    CHECK_EQ(DecodeTransportText("6BEE181899F732BB", "", true, "ignored"), std::string("zero key"));
    // The default key is used when the caller's is not to be used.
    CHECK_EQ(DecodeTransportText("EFD198F971", "wrong", false, key), std::string("Hello"));
}

TEST(replacementScriptBytes)
{
    const std::string script = ReplacementScript("kivo-launcher.exe", 4242);
    CHECK_EQ(script,
             std::string("@echo off\r\n"
                         "set n=0\r\n"
                         ":wait\r\n"
                         "tasklist /fi \"PID eq 4242\" /fo csv /nh 2>nul | find \"\"\"4242\"\"\" >nul\r\n"
                         "if not errorlevel 1 if %n% lss 30 (set /a n+=1 >nul & ping -n 2 127.0.0.1 "
                         ">nul & goto wait)\r\n"
                         "Taskkill /f /im \"已更新_kivo-launcher.exe\"\r\n"
                         "Del \"kivo-launcher.exe\"\r\n"
                         "ren \"ZADUZI5.exe.tmp\" \"已更新_kivo-launcher.exe\"\r\n"
                         "start \"\" \"已更新_kivo-launcher.exe\"\r\n"
                         "Del %0\r\n"
                         "Exit"));
    // Written for cmd.exe in code page 936: 已更新 is D2D1 B8FC D0C2.
    const auto gbk = Utf8ToGbk(script);
    REQUIRE(gbk.has_value());
    CHECK(gbk->find("\xD2\xD1\xB8\xFC\xD0\xC2_kivo-launcher.exe") != std::string::npos);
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
        CHECK_EQ(ProgressPosition(r.done, r.total), r.position);
    CHECK_EQ(ProgressLine(42), std::string("稍等一下，程序已更新了：42%"));
}

TEST(codePage936Conversions)
{
    const auto note = Utf8ToGbk(UsageNoteUtf8());
    REQUIRE(note.has_value());
    CHECK(note->find("2024.07.07 \xA8\x43 3.9.11.19") != std::string::npos); // en dash
    CHECK_EQ(GbkToUtf8(*note), std::optional<std::string>(UsageNoteUtf8()));
    // What GBK cannot hold is refused, not turned into "?".
    CHECK(!Utf8ToGbk("\xF0\x9F\x98\x80").has_value());
    CHECK(!GbkToUtf8("\xFF\xFF").has_value());
}

TEST(catalogueAndProfileText)
{
    CHECK_EQ(Catalogue().size(), std::size_t(198));
    const CatalogueEntry* ps = FindCatalogueEntry("ps");
    REQUIRE(ps != nullptr);
    CHECK_EQ(CatalogueFileName(*ps), std::string("PS 2023.zip"));
    CHECK_EQ(SetProfileString("[a]\r\nx=1\r\n", "Music configuration", "configuration", "1"),
             std::string("[a]\r\nx=1\r\n[Music configuration]\r\nconfiguration=1\r\n"));
    CHECK_EQ(ProfileInt(" -12abc"), -12);
}

int main()
{
    return wintest::runAll();
}
