/*
 * Holds one calendar schedule as five integer components and turns it to and from a plist
 * dictionary. One table pairs each component's plist key with its member and drives both parsing
 * and output. A component that equals undefined is left out of the dictionary, and the factories
 * set only the components they name.
 */
#include "Helper/LDLaunchCtl/LDLaunchJobSchedule.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

struct Component {
    const char* key;
    std::int64_t LDLaunchJobSchedule::*member;
};

// The order here sets the order in which components are read and emitted.
constexpr std::array components{
    Component{"Minute", &LDLaunchJobSchedule::minute}, Component{"Hour", &LDLaunchJobSchedule::hour},
    Component{"Day", &LDLaunchJobSchedule::day},       Component{"Weekday", &LDLaunchJobSchedule::weekday},
    Component{"Month", &LDLaunchJobSchedule::month},
};

std::string lowered(std::string text)
{
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

LDLaunchJobSchedule::LDLaunchJobSchedule(const platform::Dictionary& dictionary)
{
    // Keys match components ignoring case, so "minute" fills minute; unknown keys and non-integer
    // values are ignored, leaving that member as it was.
    for (const auto& [key, value] : dictionary)
        for (const auto& component : components)
            if (lowered(key) == lowered(component.key)) {
                if (const auto number = value.numberAsInteger())
                    this->*component.member = *number;
            }
}

LDLaunchJobSchedule LDLaunchJobSchedule::scheduleWith(std::int64_t minute, std::int64_t hour, std::int64_t day,
                                                      std::int64_t weekday, std::int64_t month)
{
    LDLaunchJobSchedule schedule;
    schedule.minute = minute;
    schedule.hour = hour;
    schedule.day = day;
    schedule.weekday = weekday;
    schedule.month = month;
    return schedule;
}

LDLaunchJobSchedule LDLaunchJobSchedule::dailyRunAtHour(std::int64_t hour, std::int64_t minute)
{
    // scheduleWith takes minute first: dailyRunAtHour(3, 30) gives {Minute = 30, Hour = 3}.
    return scheduleWith(minute, hour, undefined, undefined, undefined);
}

LDLaunchJobSchedule LDLaunchJobSchedule::weeklyRunOnWeekday(std::int64_t weekday, std::int64_t hour)
{
    // Weekly and monthly schedules pin the minute to 0, so they fire on the hour.
    return scheduleWith(0, hour, undefined, weekday, undefined);
}

LDLaunchJobSchedule LDLaunchJobSchedule::monthlyRunOnDay(std::int64_t day, std::int64_t hour)
{
    return scheduleWith(0, hour, day, undefined, undefined);
}

platform::Dictionary LDLaunchJobSchedule::dictionary() const
{
    platform::Dictionary dictionary;
    for (const auto& component : components)
        if (this->*component.member != undefined)
            dictionary.emplace(component.key, static_cast<long long>(this->*component.member));
    return dictionary;
}

std::string LDLaunchJobSchedule::description() const
{
    std::string text = "{";
    // Entries follow the dictionary's own iteration order.
    for (const auto& [key, value] : dictionary())
        text += " " + key + " = " + std::to_string(*value.asInteger()) + ";";
    return text + " }";
}
