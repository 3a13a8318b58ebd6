#pragma once

#include <array>
#include <string>

// Every host, address, key and password the program uses, fixed when the
// program is built (see cmake/BuildSettings.cmake). Windows and logic receive
// it by reference; tests build their own. Plain C++ so that the byte-level
// logic that reads it also builds without Qt.
struct BuildSettings
{
    // Catalogue hosts: scheme, host and port, no trailing "/".
    std::string SoftwareFileServer;
    std::string ImageStoreHost;
    std::string SecondFileHost;
    std::array<std::string, 3> VendorDownloadHosts; // QQ, 企点, 微信
    std::string ShareSite;

    // The tagline's forum page.
    std::string ForumHost;
    std::string ForumThreadId;
    std::string ForumPostId;

    // Pages of the about window.
    std::string WebSiteAddress;
    std::string ContactPageAddress;
    std::string DesignSiteAddress;

    // Background music.
    std::string MusicSiteBase;
    std::string StopAddress;

    // Online update.
    std::string update_base_address;
    std::string update_app_path;
    std::string software_id;
    std::string update_download_address;
    std::string UpdatePublicKey; // Ed25519 public key, hexadecimal; empty: no update is trusted
    std::string ProgramVersion;  // this build's version ("1.0.1"), as releases are compared with it
    // The signed catalogue feed (signed with the update key); empty: none.
    std::string CatalogueFeedAddress;
    std::string default_transport_key;

    // Reminders and the video window.
    std::string PackagePassword;
    std::string SearchHomeAddress;
    std::string ParseServiceAddress;
    std::array<std::string, 8> VideoSiteAddresses;

    // Member 5 of the transfer task: the anonymous file-transfer password.
    std::string TransferPassword;

    // The values this build was configured with.
    static BuildSettings fromBuild();
};

// Port on 127.0.0.1 that kivo-demo-services listens on by default.
int demoServicesPort();

// The demo build's signing key file ("seed public-key" in hexadecimal), or
// empty when the build was given a real public key.
std::string demoSigningKeyFile();
