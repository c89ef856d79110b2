// Why the windows' module could not be loaded, said so that the user knows what to do: the
// dynamic loader's own words, and what they come to.
#pragma once

#include <string>
#include <string_view>

// The reason for a module at modulePath that the loader refused, saying `said` (dlerror's text);
// outOfMemory when the loader's error number was ENOMEM. Too little memory is named as such (the
// loader could not map a library or allocate); "they need GTK 3" only where a GTK library is not
// found; "install nletter again" only where the module itself is no module.
std::string moduleFailureReason(std::string_view said, std::string_view modulePath, bool outOfMemory);
