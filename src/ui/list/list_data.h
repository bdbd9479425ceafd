#pragma once
// What the grid lists show: a data list, one value per item. The lists never look inside a value; they
// hand it to the item, which passes it to its refresh action, and compare two values by identity so that
// an item given the value it already holds is not refreshed again.
//
// A value is nothing, a whole number (the indices that KList::CreateItems makes, or a script's integer),
// or a value of the caller's kind (a script value), which says itself whether it is the same as another.

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

namespace hbr::ui {

/// A value of a kind the lists do not know.
class ItemValue {
public:
    virtual ~ItemValue() = default;
    /// Whether `other` is the same object as this one (not merely equal to it).
    virtual bool Same(const ItemValue& other) const = 0;
};

using ItemData = std::variant<std::monostate, std::int64_t, std::shared_ptr<const ItemValue>>;

/// Nothing is the same as nothing, a number the same as an equal number, a value of the caller's kind as
/// its Same says.
bool SameData(const ItemData& a, const ItemData& b);

/// A data list, read by index. A list that keeps one (the pageable list) reads it again on every page
/// turn, so a list of the caller's may change between turns.
class ListData {
public:
    virtual ~ListData() = default;
    virtual std::int32_t Count() const = 0;
    /// The value at 0 <= index < Count().
    virtual ItemData At(std::int32_t index) const = 0;
};

/// The data list 0, 1, ..., count - 1, stored as nothing but its length.
class IndexList final : public ListData {
public:
    explicit IndexList(std::int32_t count) : count(count < 0 ? 0 : count) {}
    std::int32_t Count() const override { return count; }
    ItemData At(std::int32_t index) const override { return std::int64_t{index}; }

private:
    std::int32_t count;
};

/// A data list of `count` values that are all nothing.
class BlankList final : public ListData {
public:
    explicit BlankList(std::int32_t count) : count(count < 0 ? 0 : count) {}
    std::int32_t Count() const override { return count; }
    ItemData At(std::int32_t) const override { return {}; }

private:
    std::int32_t count;
};

/// A data list of values held in a vector.
class VectorList final : public ListData {
public:
    explicit VectorList(std::vector<ItemData> values) : values(std::move(values)) {}
    std::int32_t Count() const override { return static_cast<std::int32_t>(values.size()); }
    ItemData At(std::int32_t index) const override { return values.at(static_cast<std::size_t>(index)); }

private:
    std::vector<ItemData> values;
};

}  // namespace hbr::ui
