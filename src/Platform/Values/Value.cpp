/*
 * Converts a property-list value of either numeric kind to a double or an integer, and looks up
 * dictionary members. Each works through the typed views, which give null for any other kind.
 */
#include "Platform/Values/Value.h"

namespace platform {

std::optional<double> Value::numberAsDouble() const
{
    if (auto i = asInteger())
        return static_cast<double>(*i);
    if (auto d = asReal())
        return *d;
    return std::nullopt;
}

std::optional<std::int64_t> Value::numberAsInteger() const
{
    if (auto i = asInteger())
        return *i;
    // 2^63, the first real past the integers; NaN fails both comparisons.
    constexpr double pastLargest = 9223372036854775808.0;
    // Only reals in [-2^63, 2^63) convert, and the cast truncates toward zero: 1e19 is refused,
    // and -2.7 becomes -2.
    if (auto d = asReal(); d && *d >= -pastLargest && *d < pastLargest)
        return static_cast<std::int64_t>(*d);
    return std::nullopt;
}

const Value* Value::find(const std::string& key) const
{
    auto dictionary = asDictionary();
    if (!dictionary)
        return nullptr;
    auto it = dictionary->find(key);
    return it == dictionary->end() ? nullptr : &it->second;
}

} // namespace platform
