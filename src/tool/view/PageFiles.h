#pragma once
// PageFiles: the viewer's page (HTML, CSS, ES modules from src/tool/view/page/), built into the tool so
// that `casework view` needs no file beside the binary and no network.

#include <span>
#include <string_view>

namespace casework {

struct PageFile {
    std::string_view path;  ///< relative to the page folder, '/' separated ("index.html", "draw.js")
    std::string_view bytes; ///< the file's content
};

/// Every file of the page (generated at build time by cmake/EmbedFiles.cmake).
std::span<const PageFile> embeddedPageFiles();
/// The page file at `path`, or null.
const PageFile* findPageFile(std::string_view path);
/// The Content-Type for a file name by its extension (html, css, js, svg, png, json; else
/// "application/octet-stream").
std::string_view contentTypeOf(std::string_view name);

} // namespace casework
