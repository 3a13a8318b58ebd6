/*
 * Copies the values the build supplies as macros from kivo_build_config.h into a BuildSettings,
 * which the program then passes around instead of reading the macros itself. The demo port and the
 * demo key file stay outside that struct and are handed out by two functions of their own.
 */
#include "buildsettings.h"

#include "kivo_build_config.h"

BuildSettings BuildSettings::fromBuild()
{
    BuildSettings s;
    s.SoftwareFileServer = KIVO_BUILD_SOFTWARE_FILE_SERVER;
    s.ImageStoreHost = KIVO_BUILD_IMAGE_STORE_HOST;
    s.SecondFileHost = KIVO_BUILD_SECOND_FILE_HOST;
    // The macro stands inside the braces so that it can carry several comma-separated strings.
    // More than three would not compile; fewer would leave the remaining hosts as empty strings
    // without a warning from the language.
    s.VendorDownloadHosts = {KIVO_BUILD_VENDOR_DOWNLOAD_HOSTS};
    s.ShareSite = KIVO_BUILD_SHARE_SITE;
    s.ForumHost = KIVO_BUILD_FORUM_HOST;
    s.ForumThreadId = KIVO_BUILD_FORUM_THREAD_ID;
    s.ForumPostId = KIVO_BUILD_FORUM_POST_ID;
    s.WebSiteAddress = KIVO_BUILD_WEB_SITE_ADDRESS;
    s.ContactPageAddress = KIVO_BUILD_CONTACT_PAGE_ADDRESS;
    s.DesignSiteAddress = KIVO_BUILD_DESIGN_SITE_ADDRESS;
    s.MusicSiteBase = KIVO_BUILD_MUSIC_SITE_BASE;
    s.StopAddress = KIVO_BUILD_STOP_ADDRESS;
    s.update_base_address = KIVO_BUILD_UPDATE_BASE_ADDRESS;
    s.update_app_path = KIVO_BUILD_UPDATE_APP_PATH;
    s.software_id = KIVO_BUILD_SOFTWARE_ID;
    s.update_download_address = KIVO_BUILD_UPDATE_DOWNLOAD_ADDRESS;
    s.UpdatePublicKey = KIVO_BUILD_UPDATE_PUBLIC_KEY;
    s.ProgramVersion = KIVO_BUILD_PROGRAM_VERSION;
    s.CatalogueFeedAddress = KIVO_BUILD_CATALOGUE_FEED_ADDRESS;
    s.default_transport_key = KIVO_BUILD_DEFAULT_TRANSPORT_KEY;
    s.PackagePassword = KIVO_BUILD_PACKAGE_PASSWORD;
    s.SearchHomeAddress = KIVO_BUILD_SEARCH_HOME_ADDRESS;
    s.ParseServiceAddress = KIVO_BUILD_PARSE_SERVICE_ADDRESS;
    s.VideoSiteAddresses = {KIVO_BUILD_VIDEO_SITE_ADDRESSES};
    s.TransferPassword = KIVO_BUILD_TRANSFER_PASSWORD;
    return s;
}

int demoServicesPort()
{
    return KIVO_BUILD_DEMO_PORT;
}

std::string demoSigningKeyFile()
{
    return KIVO_BUILD_DEMO_KEY_FILE;
}
