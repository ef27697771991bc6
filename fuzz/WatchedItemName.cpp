// The name of an item arriving in a watched folder, chosen by whoever put it there:
// a crash report's name gives the crashed application's, and a download's name is
// matched against the records' known paths.

#include "Agent/CrashAlert.h"
#include "Agent/DownloadTriage.h"

#include <climits>
#include <string>

namespace {

// One record whose known path holds a download's name.
std::vector<MalwareList> knownRecords()
{
    Paths row;
    row.id = 1;
    row.appId = 1;
    row.shortPath = "Downloads/Qlorvex Installer.dmg";
    MalwareList record;
    record.id = 1;
    record.paths = std::vector<Paths>{row};
    return {record};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > NAME_MAX)
        return 0;
    const std::string name(reinterpret_cast<const char*>(data), size);
    (void)crashedApplicationName("/Library/Logs/DiagnosticReports/" + name);
    static const std::vector<MalwareList> records = knownRecords();
    (void)recordMatchingDownloadName(name, records);
    return 0;
}
