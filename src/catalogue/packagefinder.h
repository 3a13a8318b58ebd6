#pragma once

// Type to find a package: the packages the pages show, matched against what
// the user types, by caption text or by the caption's pinyin, initials or
// full. Plain C++.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct ShownPackage
{
    std::string caption; // as the pages show it (UTF-8)
    std::string button;  // the icon button that presses it
    bool operator==(const ShownPackage&) const = default;
};

// The packages on the pages, in catalogue order: each entry by its caption,
// the feed's caption where a feed fills the slot (fedCaptions: by button),
// page 1's uncaptioned entries by their saved file name without its
// extension ("PS 2023"). Placeholders are not packages.
std::vector<ShownPackage> shownPackages(const std::map<std::string, std::string>& fedCaptions);

// How a package matched, best first.
enum class PackageMatchKind
{
    ExactCaption,
    CaptionPrefix,
    CaptionContains,
    InitialsPrefix,
    PinyinPrefix,
};

struct PackageMatch
{
    std::size_t index; // into the finder's packages
    PackageMatchKind kind;
    bool operator==(const PackageMatch&) const = default;
};

// Built once for a list of packages (the pinyin of each caption is worked
// out here), then asked once per keystroke.
class PackageFinder
{
public:
    explicit PackageFinder(std::vector<ShownPackage> packages);

    const std::vector<ShownPackage>& packages() const { return m_packages; }

    // The packages that match query, best first, ties in list order. A
    // package matches when its caption contains the query (Latin letters
    // in any case), or when the query starts its pinyin initials ("wx" for
    // 微信) or its full pinyin ("weix"); Latin letters and digits of a
    // caption stand for themselves there, so "txqq" finds 腾讯QQ, and a
    // character with several readings matches by any of them. Blanks in
    // the query count for nothing in the pinyin. An empty query finds
    // nothing.
    std::vector<PackageMatch> find(std::string_view query) const;

private:
    // One character of a caption as pinyin: its readings (a Latin letter
    // or digit: itself).
    using Unit = std::vector<std::string>;
    struct Keys
    {
        std::string foldedCaption; // Latin letters in lower case
        std::vector<Unit> units;
    };

    std::vector<ShownPackage> m_packages;
    std::vector<Keys> m_keys;
};
