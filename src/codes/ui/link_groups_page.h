#pragma once

#include "codes/ui/code_tiles_page.h"

// The link groups screen ("/code/link", "内链外链"): the groups by their gid; a tile opens
// "/code/link_detail" with the gid, "新增" opens it for a new group.
class LinkGroupsPage final : public CodeTilesPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinkGroupsPage)

public:
    explicit LinkGroupsPage(QWidget *parent = nullptr);
};
