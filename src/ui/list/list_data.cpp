/*
 * Equality test for list values: the kinds must match before the contents are compared.
 */
#include "ui/list/list_data.h"

namespace hbr::ui {

bool SameData(const ItemData& a, const ItemData& b) {
    if (a.index() != b.index()) return false;
    if (const auto* number = std::get_if<std::int64_t>(&a)) return *number == std::get<std::int64_t>(b);
    if (const auto* value = std::get_if<std::shared_ptr<const ItemValue>>(&a)) {
        const auto& other = std::get<std::shared_ptr<const ItemValue>>(b);
        // Equal pointers cover two nulls as well; one null against an object gives false.
        if (*value == other) return true;
        return *value && other && (*value)->Same(*other);
    }
    return true;
}

}  // namespace hbr::ui
