// The status line's word on ports that were not listed because this user may
// not open their device files: without it an empty list gives no hint.
#pragma once

#include <string>
#include <vector>

// Empty for no device; otherwise names the first device and counts the rest.
std::string DeniedNotice(const std::vector<std::string>& devices);
