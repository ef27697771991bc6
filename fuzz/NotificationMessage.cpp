// A distributed notification as any process of the user may send it to the
// programs' sockets.

#include "Platform/Notifications/DistributedMessage.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto message = platform::DistributedMessage::decode(std::string(reinterpret_cast<const char*>(data), size));
    // What was read travels the same once sent on.
    if (!message)
        return 0;
    const auto again = platform::DistributedMessage::decode(message->encode());
    if (!again || again->name != message->name || again->object != message->object)
        std::abort();
    return 0;
}
