/*
 * Parses a Content-Range value from left to right: each helper checks the front of a string_view
 * and cuts off what it accepted, so the next one starts at the right place. Nothing is copied, and
 * the first mismatch ends the parse with nullopt.
 */
#include "config/contentrange.h"

#include <cctype>

namespace {

// A whole number of at most 18 digits (no overflow in 64 bits); moves text
// past it.
std::optional<std::int64_t> takeNumber(std::string_view& text)
{
    std::size_t n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9')
        ++n;
    if (n == 0 || n > 18)
        return std::nullopt;
    std::int64_t v = 0;
    for (std::size_t i = 0; i < n; ++i)
        v = v * 10 + (text[i] - '0');
    text.remove_prefix(n);
    return v;
}

bool take(std::string_view& text, char c)
{
    if (text.empty() || text.front() != c)
        return false;
    text.remove_prefix(1);
    return true;
}

} // namespace

std::optional<ContentRange> parseContentRange(std::string_view value)
{
    static constexpr std::string_view unit = "bytes ";
    if (value.size() < unit.size())
        return std::nullopt;
    for (std::size_t i = 0; i < unit.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(value[i])) != unit[i])
            return std::nullopt;
    value.remove_prefix(unit.size());
    ContentRange r;
    const auto first = takeNumber(value);
    if (!first || !take(value, '-'))
        return std::nullopt;
    const auto last = takeNumber(value);
    if (!last || !take(value, '/'))
        return std::nullopt;
    // With "*" the total keeps its default of -1, which switches off the comparison with last
    // below.
    if (value == "*") {
        value.remove_prefix(1);
    } else {
        const auto total = takeNumber(value);
        if (!total)
            return std::nullopt;
        r.total = *total;
    }
    r.first = *first;
    r.last = *last;
    // last is inclusive: "bytes 0-99/100" passes because 99 < 100, while "bytes 0-100/100" fails.
    // Text left after the total fails here too.
    if (!value.empty() || r.first > r.last || (r.total >= 0 && r.last >= r.total))
        return std::nullopt;
    return r;
}
