#pragma once

namespace vornith::state
{

class LayoutBuilder;

/** First row that is generated from the parameter tables rather than declared. */
inline constexpr int firstGeneratedRow = 222;

/** Appends rows 222 to 505, generated from the parameter tables: the id is the
    table's, the kind follows from the id, ranges and defaults come from the
    table columns unless a row has its own curve or host default. */
void addGeneratedRows (LayoutBuilder& builder);

/** The version hint of a generated row, which depends on its row only. */
int versionHintForGeneratedRow (int row) noexcept;

} // namespace vornith::state
