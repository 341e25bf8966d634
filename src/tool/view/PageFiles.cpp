/*
 * Finds the page's embedded files by their exact path and gives the Content-Type that goes with a
 * file name.
 */
#include "tool/view/PageFiles.h"

#include <array>
#include <utility>

namespace casework {

const PageFile* findPageFile(std::string_view path) {
    for (const PageFile& f : embeddedPageFiles())
        if (f.path == path) return &f;
    return nullptr;
}

std::string_view contentTypeOf(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kTypes{{
        {".html", "text/html; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".json", "application/json"},
    }};
    // The dot and the end both have to match, so "a.json" is not taken for ".js" and the order of
    // the rows is free.
    for (const auto& [extension, type] : kTypes)
        if (name.ends_with(extension)) return type;
    return "application/octet-stream";
}

} // namespace casework
