// Fitting a text into the columns a screen row has for it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The text as it is when it fits in `width` columns, otherwise "..." and as much of its end as
// fits: a long folder keeps the names nearest the file or the club.
std::string FitFromLeft(std::string_view text, std::size_t width);
