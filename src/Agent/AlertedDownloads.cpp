/*
 * Reads and edits the stored list of alerted download paths. Each edit goes through
 * changeAlertedDownloads, which turns the stored value into a list of texts, applies the change,
 * and hands back a new array only when the list changed.
 */
#include "Agent/AlertedDownloads.h"

#include "Foundation/Settings.h"
#include "Platform/Values/Utf8.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <iostream>
#include <utility>
#include <vector>

namespace {

using TextList = std::vector<std::string>;

void changeAlertedDownloads(const std::function<void(TextList&)>& change)
{
    standardDefaults().modifyObject(SettingsKey::newDownloadPathsWithNags, [&](const platform::Value* stored) {
        TextList paths;
        // A stored value of any other type is read as an empty list.
        if (stored && isSettingsValueOfType(*stored, SettingsType::arrayOfTexts))
            for (const auto& entry : *stored->asArray())
                paths.push_back(*entry.asText());
        const TextList before = paths;
        change(paths);
        if (paths == before)
            return stored ? *stored : platform::Value();
        return platform::Value(platform::Array(paths.begin(), paths.end()));
    });
}

} // namespace

bool isAlertedDownloadPath(const std::string& path)
{
    const auto stored = readSetting(SettingsKey::newDownloadPathsWithNags); // a list of texts, or none
    // Compares whole texts, so a path differing only in case or a trailing slash does not match.
    return stored && std::ranges::find(*stored->asArray(), platform::Value(path)) != stored->asArray()->end();
}

bool addAlertedDownloadPath(const std::string& path)
{
    if (!platform::isUtf8(path)) { // a setting holds UTF-8 texts only
        std::cout << "Download alerted but not listed as alerted (its path is not UTF-8): "
                  << QString::fromUtf8(path).toStdString() << std::endl;
        return true;
    }
    bool added = false;
    changeAlertedDownloads([&](TextList& paths) {
        // Example: with ["a", "b"] stored, adding "b" leaves the list as it was and returns false;
        // adding "c" gives ["a", "b", "c"] and returns true.
        added = std::ranges::find(paths, path) == paths.end();
        if (added)
            paths.push_back(path);
    });
    return added;
}

void removeAlertedDownloadPath(const std::string& path)
{
    changeAlertedDownloads([&](TextList& paths) { std::erase(paths, path); });
}

TextList takeAlertedDownloadPaths()
{
    TextList taken;
    // exchange leaves the list empty, so the changed list is stored empty.
    changeAlertedDownloads([&](TextList& paths) { taken = std::exchange(paths, {}); });
    return taken;
}
