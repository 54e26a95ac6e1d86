#include "standin_service.h"

// Each area of the client adds its register function here as its screens land.
void registerAllAreas(StandinService &service)
{
    registerHostsArea(service);
    registerSshArea(service);
    registerCdnArea(service);
}
