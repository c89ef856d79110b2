// File-name matching with the Windows wildcard rules, for the POSIX rendering of the Windows
// file search: '*' matches any run of characters, '?' exactly one, a trailing ".*" also
// matches a name without that dot (so "*.*" matches every name), and every other character
// matches only itself, case included.
#pragma once

#include <string_view>

namespace platform {
bool wildcardMatch(std::u16string_view pattern, std::u16string_view name);
}
