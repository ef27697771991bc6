/*
 * Builds a name suffix of the fixed length, each character drawn uniformly from the allowed
 * letters by a per-thread generator seeded once from random_device.
 */
#include "Platform/Files/RandomName.h"

#include <random>

namespace platform {

std::string randomNameSuffix()
{
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> letter(0, randomNameSuffixLetters.size() - 1);
    std::string suffix(randomNameSuffixLength, ' ');
    for (char& each : suffix)
        each = randomNameSuffixLetters[letter(generator)];
    return suffix;
}

} // namespace platform
