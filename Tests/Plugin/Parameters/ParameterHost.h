#pragma once

// A bare processor that owns nothing but the parameter tree, so the tests see
// the parameters exactly as a host would (index order, ids, ranges, texts).

#include "ParameterTreeProcessor.h"

namespace quarmelo::test
{
using ParameterHost = quarmelo::tools::ParameterTreeProcessor;
} // namespace quarmelo::test
