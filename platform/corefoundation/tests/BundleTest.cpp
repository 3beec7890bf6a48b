/*
 * Checks the built application's main bundle: its identifier, version and executable path, and
 * that a resource look-up gives a path for a present file and an empty string for an absent one.
 */
#include "Bundle.h"

#include <gtest/gtest.h>

namespace {

TEST(MainBundle, IsTheBuildsApplicationFolder)
{
    const Bundle& bundle = Bundle::mainBundle();
    EXPECT_EQ(bundle.bundleIdentifier(), QStringLiteral("org.tessaro.Tessaro4"));
    EXPECT_EQ(bundle.version(), QStringLiteral("4.0.9"));
    EXPECT_TRUE(bundle.executablePath().endsWith(QStringLiteral("Tessaro.app/bin/Tessaro")));
    EXPECT_FALSE(bundle.pathForResource(QStringLiteral("Info"), QStringLiteral("plist")).isEmpty());
    EXPECT_TRUE(bundle.pathForResource(QStringLiteral("NoSuchThing"), QStringLiteral("plist")).isEmpty());
}

} // namespace
