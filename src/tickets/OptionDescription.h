// The server's option description, part of its configuration text: one
// section per print option,
//
//   [Copies]
//   type=i
//   detect=CP
//   default=1
//
// A header "[" name "]" starts a line; the section runs to the next line that
// begins with "[" or to the end. Keys start a line and their value runs to
// the end of it (line feed or carriage return); only a key's first
// occurrence counts. The choices of a choice item, "C00=" to "C99=", count
// wherever they stand in the section.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// The section names in the order their headers appear. A "[" counts only at
// the start of the text or of a line; a name that is empty, begins with "["
// or runs over a line end is skipped. The scan always ends, whatever the
// order of brackets.
[[nodiscard]] std::vector<std::string> FindSectionNames(std::string_view configuration);

// The text of the first section called name, from its header to the next
// line that begins with "[" (or the end); none when there is no such header.
[[nodiscard]] std::optional<std::string_view> FindSectionText(std::string_view configuration,
                                                              std::string_view name);

// The value of key (with its "=", "type=") where it starts a line of the
// section; none when absent.
[[nodiscard]] std::optional<std::string_view> SectionValue(std::string_view section, std::string_view key);

// The value after the first occurrence of key anywhere in the section
// ("C03="); none when absent.
[[nodiscard]] std::optional<std::string_view> SectionValueAnywhere(std::string_view section,
                                                                   std::string_view key);

} // namespace kestrel
