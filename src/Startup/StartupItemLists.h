#pragma once

#include <algorithm>
#include <concepts>
#include <functional>
#include <unordered_set>
#include <vector>

// The records of `from` that have no equal in `in`, in order (pointing into
// `from`), compared by the records' own equality: through their hash when they
// have one (launch agents by the thousand), else pairwise (a few login items).
template <class Record>
std::vector<const Record*> recordsWithoutEqual(const std::vector<Record>& from, const std::vector<Record>& in)
{
    std::vector<const Record*> missing;
    const auto keepMissing = [&](auto isMissing) {
        for (const Record& record : from)
            if (isMissing(record))
                missing.push_back(&record);
    };
    if constexpr (requires(const Record& record) {
                      { std::hash<Record>()(record) } -> std::convertible_to<std::size_t>;
                  }) {
        const auto hash = [](const Record* record) { return std::hash<Record>()(*record); };
        const auto equal = [](const Record* left, const Record* right) { return *left == *right; };
        std::unordered_set<const Record*, decltype(hash), decltype(equal)> present(in.size(), hash, equal);
        for (const auto& record : in)
            present.insert(&record);
        keepMissing([&](const Record& record) { return !present.contains(&record); });
    } else {
        keepMissing([&](const Record& record) { return std::ranges::find(in, record) == in.end(); });
    }
    return missing;
}
