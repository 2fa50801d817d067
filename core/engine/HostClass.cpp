/*
 * Recognises the host from its vendor and product strings, upper-cased in ASCII first so that
 * every prefix and exact-name test ignores letter case.
 */
#include "core/engine/HostClass.h"

#include <string>

namespace kelvor
{
namespace
{
std::string upper (std::string_view s)
{
    std::string out (s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = (char) (c - 'a' + 'A');
    return out;
}
} // namespace

HostClass HostClass::fromHostStrings (std::string_view vendor, std::string_view product)
{
    const std::string v = upper (vendor), p = upper (product);
    HostClass h;
    // rfind from position 0 matches only at the start, so this is a prefix test.
    h.propellerhead = v.rfind ("PROP", 0) == 0;
    h.maschine = p == "MASCHINE HOST";
    h.kore = p.rfind ("KORE", 0) == 0;
    h.own = p == "QX-MERIDO";
    return h;
}
} // namespace kelvor
