#pragma once

// The software catalogue: one table of entries, from which the buttons on
// the pages of 选择夹1 are made and through which every press is resolved.
// Plain C++: data and addresses only.

#include "config/buildsettings.h"

#include <string>
#include <string_view>
#include <vector>

enum class CatalogueAction
{
    None,             // a placeholder ("待添加")
    NavigateDownload, // hand the address to the hidden browser box
    OpenInBrowser,    // open the address in the default browser
    OpenVideoWindow,
    ShowReminder,
};

// Where an address's host comes from.
enum class CatalogueHost
{
    None,
    SoftwareFileServer,
    ImageStore,
    SecondFileHost,
    VendorQQ,
    VendorQidian,
    VendorWeixin,
    ShareSite,
};

struct CatalogueEntry
{
    int page = 0;
    int row = 0;
    int column = 0;
    std::string button;  // control name of the icon button
    std::string icon;    // short label drawn on the package's tile; "+" for placeholders
    std::string caption; // control name and text of the label under the icon; empty on page 1
    CatalogueAction action = CatalogueAction::None;
    CatalogueHost host = CatalogueHost::None;
    std::string path;  // path (and query) on the host, as it stands: blanks and Chinese unencoded

    bool isPlaceholder() const { return action == CatalogueAction::None; }
};

inline constexpr const char* PLACEHOLDER_CAPTION = "待添加";
inline constexpr int CATALOGUE_PAGES = 13;

// Every entry of pages 0 to 12, page by page in reading order.
const std::vector<CatalogueEntry>& catalogueTable();

// The entry of an icon button, or null.
const CatalogueEntry* findCatalogueEntry(std::string_view button);

// The full address of an entry's action (empty for an entry without one).
std::string catalogueAddress(const CatalogueEntry& entry, const BuildSettings& settings);

// The saved file name of a download: the query key "filename" where there
// is one, else the last path segment.
std::string catalogueFileName(const CatalogueEntry& entry);

// Place and size of an entry's icon and caption label on its page.
struct CatalogueRect
{
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const CatalogueRect&) const = default;
};
CatalogueRect catalogueIconRect(const CatalogueEntry& entry);
CatalogueRect catalogueCaptionRect(const CatalogueEntry& entry); // w = 0: no caption

// The caption text of an icon button: blanks only, so that only the
// picture shows (54 on page 1, 50 elsewhere).
std::string catalogueButtonText(int page);

// 按钮1: the push button over the lower edge of 微信放撤回多开 on page 12.
struct CatalogueExtraButton
{
    const char* name;
    int page;
    CatalogueRect rect;
    const char* caption;
};
inline constexpr CatalogueExtraButton USAGE_BUTTON{"按钮1", 12, {75, 60, 64, 16}, "功效用法"};
