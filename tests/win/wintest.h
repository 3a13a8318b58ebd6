#pragma once

// A small test runner for the Windows test programs (no Qt there): TEST
// registers a case, CHECK records a failed condition and goes on, REQUIRE
// ends the case. Exit code: the number of failed cases.

#include <cstdio>
#include <string>
#include <vector>

namespace wintest {

struct Case
{
    const char* name;
    void (*run)();
};

inline std::vector<Case>& cases()
{
    static std::vector<Case> all;
    return all;
}

inline int& failures()
{
    static int count = 0;
    return count;
}

struct Registrar
{
    Registrar(const char* name, void (*run)()) { cases().push_back({name, run}); }
};

struct Abort
{
};

inline void fail(const char* file, int line, const std::string& what)
{
    std::printf("  FAIL %s:%d: %s\n", file, line, what.c_str());
    ++failures();
}

// With a filter, only the cases whose name holds it run (a second run of
// some cases under another locale, say).
inline int runAll(const std::string& filter = {})
{
    int failedCases = 0;
    int run = 0;
    for (const Case& c : cases()) {
        if (!filter.empty() && std::string(c.name).find(filter) == std::string::npos)
            continue;
        ++run;
        const int before = failures();
        try {
            c.run();
        } catch (const Abort&) {
        }
        const bool ok = failures() == before;
        failedCases += ok ? 0 : 1;
        std::printf("%s %s\n", ok ? "PASS" : "FAIL", c.name);
        std::fflush(stdout);
    }
    std::printf("%d of %d cases failed\n", failedCases, run);
    // A filter that matches nothing is a mistake, not a pass.
    return run == 0 ? 1 : failedCases;
}

} // namespace wintest

#define TEST(name)                                                                       \
    static void name();                                                                  \
    static const wintest::Registrar registrar_##name(#name, &name);                      \
    static void name()

#define CHECK(cond)                                                                      \
    do {                                                                                 \
        if (!(cond))                                                                     \
            wintest::fail(__FILE__, __LINE__, #cond);                                    \
    } while (false)

#define CHECK_EQ(a, b)                                                                   \
    do {                                                                                 \
        const auto& va_ = (a);                                                           \
        const auto& vb_ = (b);                                                           \
        if (!(va_ == vb_))                                                               \
            wintest::fail(__FILE__, __LINE__, std::string(#a " == " #b));                \
    } while (false)

#define REQUIRE(cond)                                                                    \
    do {                                                                                 \
        if (!(cond)) {                                                                   \
            wintest::fail(__FILE__, __LINE__, #cond);                                    \
            throw wintest::Abort{};                                                      \
        }                                                                                \
    } while (false)
