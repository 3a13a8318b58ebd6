#pragma once

#include "config/buildsettings.h"

// Settings of the build for tests: hosts that cannot resolve, so that a
// test that reaches outside by mistake fails instead of touching a network.
inline BuildSettings testSettings()
{
    BuildSettings s = BuildSettings::fromBuild();
    s.ForumHost = "http://forum.kivo-test.invalid";
    s.ForumThreadId = "123";
    s.ForumPostId = "456";
    s.CatalogueFeedAddress.clear(); // a test that wants a feed serves its own
    return s;
}
