// The session login items' property list, a file of the user's: its items read,
// their URLs resolved, and an item added and removed again as the application's
// Launch at login switch does.

#include "ScratchRoot.h"

#include "Platform/LoginItems/SharedFileList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::scratchRoot();
    fuzzing::writeInput(platform::SharedFileList::sessionLoginItemsPath(), data, size);
    const auto list = platform::SharedFileList::sessionLoginItems();
    if (!list)
        return 0;
    for (const auto& item : list->snapshot())
        (void)list->resolvedURL(item);
    if (const auto added = list->insertURL("file:///Applications/Bastion%20Guardpoint.app/", std::nullopt))
        (void)list->remove(*added);
    return 0;
}
