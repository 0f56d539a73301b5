/*
 * Shortens a long text by cutting its beginning.
 */
#include "text/fit_text.h"

std::string FitFromLeft(std::string_view text, std::size_t width) {
    if (text.size() <= width)
        return std::string(text);
    // Below 3, width - 3 would wrap around.
    if (width <= 3)
        return std::string(width, '.');
    return "..." + std::string(text.substr(text.size() - (width - 3)));
}
