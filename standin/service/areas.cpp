#include "standin_service.h"

void registerSitesArea(StandinService &service);
#include "admin_area.h"

// Each area of the client adds its register function here as its screens land.
void registerAllAreas(StandinService &service)
{
    registerSitesArea(service);
    registerAdminArea(service);
}
