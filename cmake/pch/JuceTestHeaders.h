// The tests' share of precompiled headers: the framework's, and GoogleTest's
// and GoogleMock's, which every test file reads.
#pragma once

#include "JuceFrameworkHeaders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
