#pragma once

#include "Engines.h"

#include <vector>

namespace quarmelo::factory
{
/** The 105 factory one-shots in table order. */
const std::vector<Recipe>& recipes();
} // namespace quarmelo::factory
