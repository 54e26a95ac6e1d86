/*
 * Reads a seeding count from the environment, turning unusable values into 0.
 */
#include "bulk_seed.h"

namespace BulkSeed {

int count(const char *variable)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(variable, &ok);
    return ok && value > 0 ? value : 0;
}

} // namespace BulkSeed
