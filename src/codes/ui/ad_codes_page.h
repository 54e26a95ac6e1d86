#pragma once

#include "codes/ui/code_tiles_page.h"

// The ad codes screen ("/code/web", "广告和代码"): the user's website ad codes by name; a tile
// opens "/code/web_detail" with the code's id, "新增" opens it for a new code.
class AdCodesPage final : public CodeTilesPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AdCodesPage)

public:
    explicit AdCodesPage(QWidget *parent = nullptr);
};
