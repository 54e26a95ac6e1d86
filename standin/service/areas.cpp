#include "standin_service.h"

#include "admin_area.h"

// Each area of the client adds its register function here as its screens land.
void registerAllAreas(StandinService &service)
{
    registerSitesArea(service);
    registerAdminArea(service);
    registerHostsArea(service);
    registerSshArea(service);
    registerCdnArea(service);
    registerPackagesArea(service);
    registerInstallArea(service);
    registerCodeLibraryArea(service);
    registerArticlesArea(service);
    registerArticleCategoriesArea(service);
    registerWritingArea(service);
    registerPublishTasksArea(service);
    registerKeywordsArea(service);
    registerProductsArea(service);
    registerImagesArea(service);
    registerArticleImportArea(service);
}
