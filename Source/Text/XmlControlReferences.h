#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vornith::text
{
/** The framework's XML writer stores a control character below U+0020
    (other than tab, line feed and carriage return) as a character
    reference such as `&#1;`, and its parser read that back. XML forbids
    those references, so a strict parser refuses a preset the product saved
    with such a character in a name. To read those files as before, each
    such reference in an attribute value or character data is replaced by a
    reference to a stand-in the parser accepts: the noncharacter U+FDD0
    plus the control's code. Stand-ins never come from the product, and a
    text that holds one already (literally or as a reference) is left
    alone, so after the parse every stand-in is known to be a control. */
struct XmlControlReferences
{
    /** The text with references to forbidden controls replaced by
        references to stand-ins; none when the text holds a stand-in
        already, so it cannot be told apart. Comments, CDATA sections and
        processing instructions are copied as they are: a reference there
        is literal text. */
    static std::optional<std::string> withStandIns (std::string_view text);

    /** Puts back the control for each stand-in in UTF-8 text read from
        what withStandIns returned. */
    static void restoreControls (std::string& utf8);
};
} // namespace vornith::text
