/*
 * Pins down the order that two small containers keep. The dictionary can be walked by index, and
 * removal fills the gap with the last key instead of shifting the rest; the pool hands objects
 * back newest first up to a fixed capacity.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "services/kdictionary.h"
#include "services/pool.h"

namespace hbr {
namespace {

TEST(KDictionary, RemovingAKeyMovesTheLastKeyIntoItsIndex) {
    KDictionary<std::string, int> dictionary;
    dictionary.Add("a", 1);
    dictionary.Add("b", 2);
    dictionary.Add("c", 3);
    // With a, b, c at 0, 1, 2, removing "a" puts c at 0 and leaves b at 1. A loop that removes
    // while walking must therefore look at the same index again.
    EXPECT_EQ(dictionary.Remove("a"), 1);
    EXPECT_EQ(dictionary.Count(), 2);
    EXPECT_EQ(dictionary.GetKey(0), "c");
    EXPECT_EQ(dictionary.GetKey(1), "b");
    EXPECT_FALSE(dictionary.Remove("a"));

    EXPECT_EQ(dictionary.Remove("b"), 2);  // The last index: nothing moves.
    EXPECT_EQ(dictionary.GetKey(0), "c");
    EXPECT_EQ(dictionary.Remove("c"), 3);
    EXPECT_FALSE(dictionary.IsContain("c"));
    EXPECT_EQ(dictionary.Count(), 0);

    dictionary.Add("d", 4);  // Indices are reused from 0.
    EXPECT_EQ(dictionary.GetKey(0), "d");
    EXPECT_EQ(*dictionary.GetByKey("d"), 4);
    EXPECT_EQ(dictionary.GetByKey("a"), nullptr);
}

TEST(KDictionary, AddingAKnownKeyReplacesItsValueAndKeepsItsIndex) {
    KDictionary<int, std::string> dictionary;
    dictionary.Add(7, "x");
    dictionary.Add(8, "y");
    dictionary.Add(7, "z");
    EXPECT_EQ(dictionary.Count(), 2);
    EXPECT_EQ(dictionary.GetKey(0), 7);
    EXPECT_EQ(*dictionary.GetByKey(7), "z");
    dictionary.Remove(7);
    EXPECT_EQ(dictionary.GetKey(0), 8);
    EXPECT_EQ(*dictionary.GetByKey(8), "y");
}

TEST(Pool, KeepsUpToItsCapacityAndGivesTheNewestBackFirst) {
    Pool<std::unique_ptr<std::string>> pool(2);
    // The capacity is 2, so "z" finds the pool full and is dropped, which makes "y" the newest one
    // kept.
    for (const char* name : {"x", "y", "z"}) pool.Free(std::make_unique<std::string>(name));
    EXPECT_EQ(**pool.Get(), "y");
    EXPECT_EQ(**pool.Get(), "x");
    EXPECT_FALSE(pool.Get());
    pool.Free(std::make_unique<std::string>("w"));
    EXPECT_EQ(**pool.Get(), "w");
}

}  // namespace
}  // namespace hbr
