#pragma once

#include "Platform/Files/FolderDescriptors.h"
#include "Platform/Values/Value.h"

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace platform {

// The most a release copied into place may hold.
struct ReleaseLimits {
    std::uint64_t bytes;
    std::uint64_t members; // files and folders
};

// A folder of the caller's alone beside an installed application, where a release is
// put together before it takes the application's place, on folder descriptors, so
// that the same steps serve the updater with the user's rights and its raised
// install tool. The application is reached from "/" one component at a time without
// following links. Making a stage first removes the stages that installs killed
// before their end left beside the application; the stage goes, with what it holds,
// when the object ends.
class UpdateStage {
public:
    // The stage beside the installed application at `installed`, or why none was made.
    static std::variant<UpdateStage, std::string> beside(const std::string& installed);

    UpdateStage(UpdateStage&&) noexcept = default;
    UpdateStage& operator=(UpdateStage&&) = delete;
    ~UpdateStage();

    // The stage folder, open (O_PATH), and its path (for the tools run on it).
    int folder() const { return stage_.get(); }
    const std::string& path() const { return path_; }
    // The text under `key` in the installed application's Contents/Info.plist (read
    // on descriptors); empty when there is none.
    std::string installedText(const char* key) const;

    // Copies the release folder open as `release` into the stage entry by entry, each
    // judged by what was opened, as copyTree() judges it (a link, an entry that is no
    // folder or regular file, or one that does not belong to `owner` fails the copy),
    // within `limits`; the copy must be a sound bundle of the installed application's
    // identifier and of a newer version; one exchange of names then puts it in place
    // (the old bundle goes with the stage). Why it was not installed, or none when it
    // was; the installed bundle is as it was unless it was installed.
    std::optional<std::string> install(int release, uid_t owner, const ReleaseLimits& limits);

private:
    UpdateStage() = default;

    Descriptor place_; // the folder of the installed application
    std::string installedName_;
    Descriptor stage_;
    std::string name_;
    std::string path_;
    Dictionary installedInfo_;
};

// Puts the release bundle at `release` (reached as the installed application is) in
// place of the installed application at `installed`: UpdateStage::install() in a
// stage beside it. Why it was not installed, or none when it was.
std::optional<std::string> replaceBundleWithRelease(const std::string& installed, const std::string& release,
                                                    uid_t owner, const ReleaseLimits& limits);

} // namespace platform
