/*
 * Holds one launchd job: its plist keys are checked against a key table by kind and kept in
 * properties_, while internalDictionary_ keeps the form that is written back out. A job comes from
 * a plist file, a dictionary or an archive. Each of these starts with mirroring_ off, so loading
 * does not rewrite the dictionary, and jobFromDictionary copies each raw value in itself. Calendar
 * schedules are normalised through LDLaunchJobSchedule and parsed back lazily into caches that
 * every schedule write clears. PID, last exit status and loaded state fall back to the live
 * service-management dictionary for the job's label and domain.
 */
#include "Helper/LDLaunchCtl/LDLaunchJob.h"

#include "Platform/Launchd/HelperTool.h"
#include "Platform/Root/PlatformRoot.h"
#include "Platform/Values/PropertyList.h"

#include <algorithm>
#include <array>

using platform::Array;
using platform::Dictionary;
using platform::Value;

namespace {

// Default-constructed value that property() hands back by reference for a missing key; static
// lifetime keeps that reference valid after the call.
const Value kNoValue;

// Booleans count as numbers, so plist true/false and 1/0 are treated alike by the Bool kind and by
// the Bool mirror.
bool isNumber(const Value& value)
{
    return value.asBoolean() || value.numberAsDouble();
}

double numberOf(const Value& value)
{
    // A Boolean gives 1.0 or 0.0; anything numberAsDouble cannot read gives 0.0, so callers check
    // isNumber first.
    return value.asBoolean() ? (*value.asBoolean() ? 1.0 : 0.0) : value.numberAsDouble().value_or(0.0);
}

// A Boolean or a number as an integer; null for another kind or a number no integer holds.
std::optional<std::int64_t> integerOf(const Value& value)
{
    return value.asBoolean() ? std::optional<std::int64_t>(*value.asBoolean()) : value.numberAsInteger();
}

// Null, empty text, empty array and empty dictionary all count as empty; writeObjectValueToDict
// erases the key for these instead of storing them.
bool isEmptyValue(const Value& value)
{
    return value.isNull() || (value.asText() && value.asText()->empty()) ||
           (value.asArray() && value.asArray()->empty()) || (value.asDictionary() && value.asDictionary()->empty());
}

// The value as the property of that kind holds it; null when it is of another kind.
std::optional<Value> propertyValue(LDKeyKind kind, const Value& value)
{
    // Null passes for every kind; setValue takes a null result as a request to erase the key.
    if (value.isNull())
        return value;
    switch (kind) {
    case LDKeyKind::Bool:
        // Any number is accepted and only zero is false: 2.5 gives true, 0 gives false, and text
        // such as "YES" is rejected.
        return isNumber(value) ? std::optional<Value>(numberOf(value) != 0.0) : std::nullopt;
    case LDKeyKind::Integer: {
        const auto integer = integerOf(value);
        return integer ? std::optional<Value>(*integer) : std::nullopt;
    }
    case LDKeyKind::Text:
        return value.asText() ? std::optional<Value>(value) : std::nullopt;
    case LDKeyKind::Strings: // held as it stands; readers take the texts
    case LDKeyKind::Array:
        return value.asArray() ? std::optional<Value>(value) : std::nullopt;
    case LDKeyKind::Dictionary:
        return value.asDictionary() ? std::optional<Value>(value) : std::nullopt;
    case LDKeyKind::Object:
        // Object keys take any value unchecked.
        return value;
    }
    return std::nullopt;
}

bool isScheduleKey(const std::string& key)
{
    return key == "StartCalendarInterval" || key == "StartCalendarIntervalArray";
}

std::string expandTilde(const std::string& path)
{
    // "~/Library/x" becomes the home directory followed by "/Library/x"; "~other/x" is left as it
    // stands.
    if (path == "~" || path.starts_with("~/"))
        return platform::homeDirectory() + path.substr(1);
    return path;
}

LDLaunchDomain domainOfPath(const std::string& path)
{
    constexpr std::array folders{LDLaunchDomain::globalLaunchAgent, LDLaunchDomain::globalLaunchDaemon,
                                 LDLaunchDomain::systemLaunchAgent, LDLaunchDomain::systemLaunchDaemon};
    // The first folder that prefixes the path wins; the home test comes after, so a path counts as
    // a user agent only when none of the four folders match.
    for (const auto domain : folders)
        if (path.starts_with(LDDomainFolder(domain)))
            return domain;
    return path.starts_with(platform::homeDirectory()) ? LDLaunchDomain::userLaunchAgent : LDLaunchDomain::none;
}

} // namespace

LDLaunchJob LDLaunchJob::initWithoutObservers()
{
    LDLaunchJob job;
    job.internalDictionary_ = Dictionary{};
    // With mirroring off, setValue fills properties_ without writing into the dictionary during
    // loading.
    job.mirroring_ = false;
    return job;
}

LDLaunchJob LDLaunchJob::jobFromDictionary(const Dictionary& dictionary, LDLaunchDomain domain)
{
    LDLaunchJob job = initWithoutObservers();
    job.domain_ = domain;
    for (const auto& [key, value] : dictionary) {
        // Keys with no property are dropped, so they never reach the dictionary.
        if (!job.hasProperty(key))
            continue;
        (void)job.setValue(key, value);
        (*job.internalDictionary_)[key] = value;
    }
    job.startObservingOnAllProperties();
    return job;
}

std::optional<LDLaunchJob> LDLaunchJob::jobFromFile(const std::string& path)
{
    const auto expanded = expandTilde(path);
    const auto plist = platform::readPropertyListFile(expanded);
    // A plist is a job only if it is a dictionary with a Label and at least one of
    // ProgramArguments or Program.
    if (!plist || !plist->asDictionary() || !plist->find("Label") ||
        !(plist->find("ProgramArguments") || plist->find("Program")))
        return std::nullopt;
    return jobFromDictionary(*plist->asDictionary(), domainOfPath(expanded));
}

bool LDLaunchJob::hasProperty(const std::string& key) const
{
    return LDLaunchJobKeyNamed(key) || isScheduleKey(key) || key == "PID" || key == "LastExitStatus";
}

bool LDLaunchJob::setValue(const std::string& key, const Value& value)
{
    if (isScheduleKey(key)) {
        // Only an array is taken; a lone schedule dictionary returns false here.
        if (!value.asArray())
            return false;
        Array schedules;
        // Non-dictionary elements are skipped, and each dictionary keeps only the schedule
        // components that LDLaunchJobSchedule reads.
        for (const auto& element : *value.asArray())
            if (element.asDictionary())
                schedules.emplace_back(LDLaunchJobSchedule(*element.asDictionary()).dictionary());
        // Both schedule keys land under StartCalendarInterval, always as an array, and even when
        // nothing was kept.
        writeScheduleEntry(std::move(schedules));
        return true;
    }
    if (key == "PID" || key == "LastExitStatus") {
        const auto integer = integerOf(value);
        if (!integer)
            return false;
        (key == "PID" ? pid_ : lastExitStatus_) = *integer;
        return true;
    }
    const LDLaunchJobKey* entry = LDLaunchJobKeyNamed(key);
    const auto stored = entry ? propertyValue(entry->kind, value) : std::nullopt;
    // An unknown key or a value of the wrong kind returns false and changes nothing.
    if (!stored)
        return false;
    if (stored->isNull())
        properties_.erase(key);
    else
        properties_[key] = *stored;
    // entry is non-null here, since stored is only set when entry exists.
    if (mirroring_) {
        // The Bool mirror reads the raw value, which gives the same result as stored, and erases
        // the key when that value is not a number.
        if (entry->kind == LDKeyKind::Bool)
            writeBoolValueToDict(value, key);
        else
            writeObjectValueToDict(*stored, key);
    }
    return true;
}

const Value& LDLaunchJob::property(const std::string& key) const
{
    const auto found = properties_.find(key);
    return found == properties_.end() ? kNoValue : found->second;
}

Dictionary& LDLaunchJob::ensureDictionary()
{
    // The dictionary is created lazily because initWithCoder can leave it unset.
    if (!internalDictionary_)
        internalDictionary_ = Dictionary{};
    return *internalDictionary_;
}

void LDLaunchJob::writeBoolValueToDict(const Value& value, const std::string& key)
{
    if (isNumber(value))
        ensureDictionary()[key] = numberOf(value) != 0.0;
    else
        ensureDictionary().erase(key);
}

void LDLaunchJob::writeObjectValueToDict(const Value& value, const std::string& key)
{
    if (isEmptyValue(value))
        ensureDictionary().erase(key);
    else
        ensureDictionary()[key] = value;
}

void LDLaunchJob::writeScheduleEntry(Value entry)
{
    ensureDictionary()["StartCalendarInterval"] = std::move(entry);
    // Clearing both caches makes the next schedule read parse the new entry.
    schedules_ = std::monostate{};
    scheduleArray_.clear();
}

void LDLaunchJob::setStartCalendarInterval(const LDLaunchJobSchedule& schedule)
{
    writeScheduleEntry(schedule.dictionary());
}

void LDLaunchJob::setStartCalendarInterval(const std::vector<LDLaunchJobSchedule>& schedules)
{
    Array entries;
    for (const auto& schedule : schedules)
        entries.emplace_back(schedule.dictionary());
    writeScheduleEntry(std::move(entries));
}

void LDLaunchJob::setStartCalendarIntervalArray(const std::vector<LDLaunchJobSchedule>& schedules)
{
    setStartCalendarInterval(schedules);
}

LDLaunchJobScheduleSet LDLaunchJob::StartCalendarInterval() const
{
    // A cached set is returned as it is; a monostate means it is unparsed, or the entry was
    // neither dictionary nor array, and is looked at again on every call.
    if (!std::holds_alternative<std::monostate>(schedules_) || !internalDictionary_)
        return schedules_;
    const auto found = internalDictionary_->find("StartCalendarInterval");
    if (found == internalDictionary_->end())
        return schedules_;
    if (const Dictionary* one = found->second.asDictionary())
        schedules_ = LDLaunchJobSchedule(*one);
    else if (const Array* several = found->second.asArray()) {
        std::vector<LDLaunchJobSchedule> schedules;
        for (const auto& element : *several)
            if (element.asDictionary())
                schedules.emplace_back(*element.asDictionary());
        schedules_ = std::move(schedules);
    }
    return schedules_;
}

std::vector<LDLaunchJobSchedule> LDLaunchJob::StartCalendarIntervalArray() const
{
    // A single schedule leaves scheduleArray_ untouched, which every schedule write empties, so
    // such a job reads back no array.
    if (const auto schedules = StartCalendarInterval(); std::holds_alternative<std::vector<LDLaunchJobSchedule>>(schedules))
        scheduleArray_ = std::get<std::vector<LDLaunchJobSchedule>>(schedules);
    return scheduleArray_;
}

std::optional<Value> LDLaunchJob::serviceManagementValueForKey(const std::string& key) const
{
    const auto label = Label();
    // Without a label or a domain there is no job to look up.
    if (!label || domain_ == LDLaunchDomain::none)
        return std::nullopt;
    const auto current = platform::SMJobCopyDictionary(LDServiceManagementDomain(domain_), *label);
    if (!current)
        return std::nullopt;
    const auto found = current->find(key);
    return found == current->end() ? std::nullopt : std::optional<Value>(found->second);
}

std::int64_t LDLaunchJob::liveValue(std::int64_t stored, const char* key) const
{
    // A stored 0 is taken as unknown and asked of the live job; -1 means neither source had an
    // integer.
    if (stored != 0)
        return stored;
    const auto value = serviceManagementValueForKey(key);
    return value && value->asInteger() ? *value->asInteger() : -1;
}

std::int64_t LDLaunchJob::LastExitStatus() const
{
    return liveValue(lastExitStatus_, "LastExitStatus");
}

std::int64_t LDLaunchJob::PID() const
{
    return liveValue(pid_, "PID");
}

bool LDLaunchJob::isCurrentlyLoaded() const
{
    // A job counts as loaded when service management returns a dictionary that holds Label.
    return serviceManagementValueForKey("Label").has_value();
}

std::optional<std::string> LDLaunchJob::executablePath() const
{
    const Array* arguments = property("ProgramArguments").asArray();
    // A missing or empty ProgramArguments falls back to Program; a non-text first argument gives
    // null and does not fall back.
    if (!arguments || arguments->empty())
        return Program();
    const std::string* first = arguments->front().asText();
    return first ? std::optional(*first) : std::nullopt;
}

std::optional<std::string> LDLaunchJob::executableVersion() const
{
    const auto executable = executablePath();
    return executable ? LDExecutableBundleVersion(*executable) : std::nullopt;
}

std::optional<std::string> LDExecutableBundleVersion(const std::string& executablePath)
{
    const auto info = platform::infoDictionaryOfExecutable(executablePath);
    // The default iterator is never compared, because !info is tested first.
    const auto version = info ? info->find("CFBundleVersion") : Dictionary::const_iterator{};
    if (!info || version == info->end() || !version->second.asText())
        return std::nullopt;
    return *version->second.asText();
}

std::string LDLaunchJob::description() const
{
    if (!internalDictionary_ || internalDictionary_->empty())
        return "No Job Set";
    // -1, the value that liveValue gives when nothing is known, is shown as "--".
    const auto orDashes = [](std::int64_t value) { return value == -1 ? std::string("--") : std::to_string(value); };
    return "Is Loaded:" + std::string(isCurrentlyLoaded() ? "YES" : "NO") + "\tLastExit:" + orDashes(LastExitStatus()) +
           "\tPID:" + orDashes(PID()) + "\tLabel:" + Label().value_or("(null)");
}

std::set<std::string> LDLaunchJob::ignoredProperties()
{
    return {"StartCalendarInterval", "PID", "LastExitStatus", "isCurrentlyLoaded", "domain"};
}

Dictionary LDLaunchJob::encodeWithCoder() const
{
    Dictionary archive;
    // The archive is the whole dictionary plus Label, Program and ProgramArguments when they are
    // set.
    if (internalDictionary_)
        archive["dictionary"] = *internalDictionary_;
    for (const char* key : {"Label", "Program", "ProgramArguments"})
        if (const Value& value = property(key); !value.isNull())
            archive[key] = value;
    return archive;
}

LDLaunchJob LDLaunchJob::initWithCoder(const Dictionary& archive)
{
    LDLaunchJob job;
    // Restored properties are not mirrored, and nothing here turns mirroring on; the dictionary
    // comes back exactly as archived, whatever the key order.
    job.mirroring_ = false;
    for (const auto& [key, value] : archive) {
        if (key == "dictionary" && value.asDictionary())
            job.internalDictionary_ = *value.asDictionary();
        else if (key == "Label" || key == "Program" || key == "ProgramArguments")
            (void)job.setValue(key, value);
    }
    return job;
}
