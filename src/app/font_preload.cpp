#include "app/font_preload.h"

#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

FontPreload::FontPreload()
{
    m_worker = std::thread([this] {
        // The configuration files and font caches: Qt's font list calls FcInit() itself and
        // finds it done.
        FcInit();
        m_go.acquire();
        // Qt guards its font list with a lock of its own; the window's first text waits on it
        // rather than reading the list a second time.
        if (m_listFonts)
            QFontDatabase::families();
    });
}

FontPreload::~FontPreload()
{
    finish();
}

void FontPreload::applicationReady()
{
    release(true);
}

void FontPreload::finish()
{
    release(false);
    if (m_worker.joinable())
        m_worker.join();
}

void FontPreload::release(bool listFonts)
{
    if (m_released)
        return;
    m_released = true;
    m_listFonts = listFonts;
    m_go.release();
}
