#include "standin_service.h"

#include "core/reply_json.h"

// The websites area. web.delete removes the websites it names once the area keeps websites;
// until then it answers code 0.
void registerSitesArea(StandinService &service)
{
    service.registerMethod(QStringLiteral("web.delete"),
                           [](StandinService &, const FormData &) { return okReply(); });
}
