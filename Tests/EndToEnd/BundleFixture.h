#pragma once

#include "HostSession.h"

#include <gtest/gtest.h>

namespace quarmelo::test
{
/** Loads the freshly built bundle once for a whole suite, with a message
    thread, exactly as a host would. */
class BundleTest : public ::testing::Test
{
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    static host::HostSession& session();
    static std::unique_ptr<host::HostSession> loadFresh (double sampleRate, int blockSize);
};
} // namespace quarmelo::test
