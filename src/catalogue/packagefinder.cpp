/*
 * Lists the packages a user can name and ranks them against typed text. The constructor folds each
 * caption and splits it into units, one per Latin letter, digit or Han character with a reading,
 * so that find only has to compare. Caption text is tried before pinyin, and a package is reported
 * once, under the first kind that fits. Packages and keys run in parallel, which is why one index
 * serves both.
 */
#include "packagefinder.h"

#include "catalogue/catalogue.h"
#include "catalogue/hanreadings.h"

#include <algorithm>

namespace {

char foldLatin(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string folded(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), foldLatin);
    return out;
}

// Knows lower-case letters only, so text has to be folded before it is tested here.
bool isAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The next code point of UTF-8 text from i on; i moves past it. A byte that
// starts no valid sequence stands for itself (and matches no reading).
char32_t nextCodePoint(std::string_view s, std::size_t& i)
{
    const auto lead = static_cast<unsigned char>(s[i++]);
    int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (lead >= 0x80 && more == 0)
        return lead;
    // The lead byte gives its low bits and each following byte six more: E5 BE AE becomes 5, then
    // 0x17E, then 0x5FAE, which is 微.
    char32_t c = more == 3 ? lead & 0x07 : more == 2 ? lead & 0x0F : more == 1 ? lead & 0x1F
                                                                               : lead;
    for (; more > 0 && i < s.size(); --more, ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The byte that breaks a sequence is left unread, so the next call takes it as a fresh
        // lead.
        if ((b & 0xC0) != 0x80)
            break;
        c = (c << 6) | (b & 0x3F);
    }
    return c;
}

bool startsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

// Whether query starts the initials of units: one letter per unit, any of
// the unit's readings' first letters.
template <class Units>
bool initialsStartWith(const Units& units, std::string_view query)
{
    if (query.size() > units.size())
        return false;
    for (std::size_t i = 0; i < query.size(); ++i) {
        const auto& unit = units[i];
        if (std::none_of(unit.begin(), unit.end(),
                         [q = query[i]](const std::string& r) { return r.front() == q; }))
            return false;
    }
    return true;
}

// Whether query starts the full pinyin of units from unit k on, any reading
// of each unit taken: whole syllables, then the start of one.
template <class Units>
bool pinyinStartsWith(const Units& units, std::size_t k, std::string_view query)
{
    if (query.empty())
        return true;
    if (k == units.size())
        return false;
    for (const std::string& r : units[k]) {
        if (query.size() <= r.size()) {
            if (startsWith(r, query))
                return true;
        } else if (startsWith(query, r) && pinyinStartsWith(units, k + 1, query.substr(r.size()))) {
            // "weix" against 微信: "wei" is used up whole, and the remaining "x" then starts "xin"
            // in the next unit. If the rest fails, the loop goes on to this unit's next reading.
            return true;
        }
    }
    return false;
}

// A saved file name without its extension: "PS 2023.zip" → "PS 2023".
std::string withoutExtension(const std::string& name)
{
    // Only the last dot counts, and a name that merely begins with one is kept whole.
    const auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

} // namespace

std::vector<ShownPackage> shownPackages(const std::map<std::string, std::string>& fedCaptions)
{
    std::vector<ShownPackage> out;
    for (const CatalogueEntry& e : catalogueTable()) {
        std::string caption;
        // The feed is asked before the placeholder test, because a fed caption turns a placeholder
        // slot into a package.
        if (const auto fed = fedCaptions.find(e.button); fed != fedCaptions.end())
            caption = fed->second;
        else if (e.isPlaceholder())
            continue;
        else if (!e.caption.empty())
            caption = e.caption;
        else
            caption = withoutExtension(catalogueFileName(e));
        if (caption.empty() || caption == PLACEHOLDER_CAPTION)
            continue; // nothing a user could name it by (page 1's reminder)
        out.push_back({std::move(caption), e.button});
    }
    return out;
}

PackageFinder::PackageFinder(std::vector<ShownPackage> packages)
    : m_packages(std::move(packages))
{
    m_keys.reserve(m_packages.size());
    for (const ShownPackage& p : m_packages) {
        Keys keys;
        keys.foldedCaption = folded(p.caption);
        // This view points into keys, so it must not be used once keys has been moved away.
        const std::string_view text = keys.foldedCaption;
        for (std::size_t i = 0; i < text.size();) {
            const char32_t c = nextCodePoint(text, i);
            if (c < 0x80) {
                // Blanks and marks stand for nothing in the pinyin.
                if (isAsciiAlnum(char(c)))
                    keys.units.push_back({std::string(1, char(c))});
                continue;
            }
            Unit unit;
            for (std::string_view r : hanReadings(c))
                unit.emplace_back(r);
            // A character without readings adds no unit, so its neighbours become adjacent in the
            // pinyin.
            if (!unit.empty())
                keys.units.push_back(std::move(unit));
        }
        m_keys.push_back(std::move(keys));
    }
}

std::vector<PackageMatch> PackageFinder::find(std::string_view query) const
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!query.empty() && blank(query.front()))
        query.remove_prefix(1);
    while (!query.empty() && blank(query.back()))
        query.remove_suffix(1);
    if (query.empty())
        return {};
    const std::string text = folded(query);
    std::string spelled; // the query as pinyin: blanks dropped
    for (char c : text)
        if (!blank(c))
            spelled.push_back(c);
    // One Han character or punctuation mark in the query rules out both pinyin kinds.
    const bool pinyin = std::all_of(spelled.begin(), spelled.end(), isAsciiAlnum);

    std::vector<PackageMatch> matches;
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        const Keys& k = m_keys[i];
        // Inner blanks still count here: for the caption "PS 2023", "ps 2023" is an exact match,
        // while "ps2023" matches only as initials.
        const std::size_t at = k.foldedCaption.find(text);
        if (k.foldedCaption == text)
            matches.push_back({i, PackageMatchKind::ExactCaption});
        else if (at == 0)
            matches.push_back({i, PackageMatchKind::CaptionPrefix});
        else if (at != std::string::npos)
            matches.push_back({i, PackageMatchKind::CaptionContains});
        else if (pinyin && initialsStartWith(k.units, spelled))
            matches.push_back({i, PackageMatchKind::InitialsPrefix});
        else if (pinyin && pinyinStartsWith(k.units, 0, spelled))
            matches.push_back({i, PackageMatchKind::PinyinPrefix});
    }
    // Kinds compare in their declared order, and a stable sort keeps equal kinds in list order.
    std::stable_sort(matches.begin(), matches.end(),
                     [](const PackageMatch& a, const PackageMatch& b) { return a.kind < b.kind; });
    return matches;
}
