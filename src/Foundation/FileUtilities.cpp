/*
 * Helpers for paths and files. They list the regular files under a folder descriptor, skipping
 * hidden entries, packages and photo library contents. They also check that a path is a plain
 * absolute path, test for an entry without following links, detect .app paths, supply icons and
 * thumbnails, and look through the Applications folder for a bundle identifier.
 */
#include "Foundation/FileUtilities.h"

#include "Platform/Bundle/Bundle.h"
#include "Platform/FileManager/DirectoryEnumerator.h"
#include "Platform/Root/PlatformRoot.h"
#include "Platform/Workspace/Workspace.h"

#include <algorithm>
#include <string_view>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Only the last component is tested: "a/.b" is hidden, "a/b" is not.
bool isHidden(std::string_view relative)
{
    const auto slash = relative.rfind('/');
    return relative.substr(slash == std::string_view::npos ? 0 : slash + 1).starts_with('.');
}

// Case is folded for ASCII letters only, as a path's bytes hold them: no locale is
// asked for each byte.
bool containsIgnoringCase(std::string_view text, std::string_view lowerPart)
{
    // Only `text` is folded, so `lowerPart` must already be lowercase. Example:
    // "Foo.PhotosLibrary/x" contains ".photoslibrary/".
    const auto lower = [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; };
    return std::search(text.begin(), text.end(), lowerPart.begin(), lowerPart.end(), lower) != text.end();
}

bool isInPhotoLibrary(std::string_view file)
{
    // The trailing slash means only entries inside a library match, not the library's own name.
    return containsIgnoringCase(file, ".photoslibrary/") || containsIgnoringCase(file, "/photo booth library/");
}

} // namespace

std::optional<std::vector<std::string>> listFilesRecursively(const std::string& at, platform::Descriptor folder)
{
    const auto enumerator = platform::DirectoryEnumerator::make(std::move(folder));
    if (!enumerator)
        return std::nullopt;
    std::vector<std::string> files;
    // The prefix ends with exactly one added slash, so "/a" and "/a/" both give "/a/x".
    const std::string prefix = at.ends_with('/') ? at : at + '/';
    while (const std::string* relative = enumerator->nextObject()) {
        const std::string path = prefix + *relative;
        const auto type = enumerator->fileType();
        // Hidden folders and packages are skipped with everything inside them. Hidden files are
        // not listed, and entries that are neither regular files nor folders are ignored.
        if (isHidden(*relative) || (type == platform::FileType::Directory &&
                                    platform::Workspace::shared().isFilePackage(path)))
            enumerator->skipDescendants();
        else if (type == platform::FileType::Regular && !isInPhotoLibrary(path))
            files.push_back(path);
    }
    return files;
}

bool isPlainAbsolutePath(std::string_view path)
{
    // This rejects "/", paths with a trailing slash and relative paths. Empty, "." and ".." parts
    // are rejected below: "/a//b" and "/a/../b" fail, while "/a/b" passes.
    if (path.size() < 2 || path.front() != '/' || path.back() == '/')
        return false;
    for (std::size_t start = 1; start < path.size();) {
        // find gives npos for the last part, and min clamps that to the path's end.
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool isItemAt(const std::string& path)
{
    std::error_code ignored;
    // symlink_status does not follow links, so a dangling link counts as present. An error yields
    // a status that tests as absent.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

bool isApplicationBundlePath(std::string_view path)
{
    // Trailing slashes are dropped but a lone "/" is kept, so "/x/Foo.app/" matches. The match is
    // case-sensitive, so "Foo.APP" does not.
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return path.ends_with(".app");
}

std::optional<platform::Image> getFileIcon(const std::string& path)
{
    if (!isItemAt(path)) {
        // A missing path ending in .app still gets the generic application icon.
        if (fs::path(path).extension() == ".app")
            return platform::Image::genericApplicationIcon();
        return std::nullopt;
    }
    // An existing item without an icon gives an empty Image, not nullopt.
    return platform::Image::iconForFile(path).value_or(platform::Image());
}

std::optional<platform::Image> thumbnailImage(const std::string& url, double maxPixelSize)
{
    return platform::Image::thumbnail(url, maxPixelSize);
}

bool isApplicationInstalled(const std::string& bundleIdentifier)
{
    std::error_code error;
    fs::directory_iterator entries(platform::hostPath("/Applications"), error);
    if (error)
        return false;
    return std::any_of(begin(entries), end(entries), [&](const fs::directory_entry& entry) {
        std::error_code notFolder;
        // The search stops at the first match. An entry whose type cannot be read counts as not
        // being a folder.
        return !isHidden(entry.path().native()) && entry.is_directory(notFolder) &&
               platform::Bundle(entry.path().string()).bundleIdentifier() == bundleIdentifier;
    });
}
