#pragma once
// A dictionary whose keys can also be walked by a dense index 0 to Count() - 1. Removing a key moves
// the last key into its place, so indices are stable only while nothing is removed.

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace hbr {

template <class K, class V>
class KDictionary {
public:
    int Count() const { return static_cast<int>(kl.size()); }

    bool IsContain(const K& k) const { return data.contains(k); }

    /// The value of k; null when k is no key.
    V* GetByKey(const K& k) {
        auto found = data.find(k);
        return found == data.end() ? nullptr : &found->second.value;
    }
    const V* GetByKey(const K& k) const { return const_cast<KDictionary*>(this)->GetByKey(k); }

    /// The key at an index from 0 to Count() - 1.
    const K& GetKey(int idx) const { return kl.at(static_cast<std::size_t>(idx)); }

    /// Sets the value of k; a new key takes the index Count().
    void Add(const K& k, V v) {
        if (auto known = data.find(k); known != data.end()) {
            known->second.value = std::move(v);
            return;
        }
        data.emplace(k, Entry{std::move(v), Count()});
        kl.push_back(k);
    }

    /// Removes k and gives its value; none when k is no key.
    std::optional<V> Remove(const K& k) {
        auto found = data.find(k);
        if (found == data.end()) return std::nullopt;
        std::optional<V> v(std::move(found->second.value));
        const int index = found->second.index;
        data.erase(found);
        if (index != Count() - 1) {
            kl[static_cast<std::size_t>(index)] = std::move(kl.back());
            data.find(kl[static_cast<std::size_t>(index)])->second.index = index;
        }
        kl.pop_back();
        return v;
    }

private:
    struct Entry {
        V value;
        int index;  ///< Where the key stands in kl.
    };

    std::unordered_map<K, Entry> data;
    std::vector<K> kl;  ///< The keys by index.
};

}  // namespace hbr
