/*
 * Reads operation names into a set of bits, comparing each trimmed name exactly, case included,
 * with a table made from the same macro list as the Operation enum, so that a name's position in
 * the table is its bit.
 */
#include "core/failures.h"

#include <array>

#include "core/text.h"

namespace platform {

namespace {

constexpr std::array<std::string_view, static_cast<std::size_t>(Operation::Count)> kNames = {
#define PLATFORM_OPERATION_NAME(name) #name,
    PLATFORM_FAILABLE_OPERATIONS(PLATFORM_OPERATION_NAME)
#undef PLATFORM_OPERATION_NAME
};

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

bool parseOperations(std::string_view list, OperationSet& operations, std::string& error) {
    operations.reset();
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view name = trimmed(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        // Empty items are skipped, so "GetDC,,LineTo," sets two bits and an empty list sets none.
        if (name.empty()) continue;
        bool known = false;
        for (std::size_t i = 0; i < kNames.size(); ++i) {
            if (kNames[i] == name) {
                operations.set(i);
                known = true;
            }
        }
        if (!known) {
            // Parsing stops here, but the bits of the names before this one stay set in the
            // caller's set.
            error = "unknown operation " + quotedForLine(name);
            return false;
        }
    }
    return true;
}

}  // namespace platform
