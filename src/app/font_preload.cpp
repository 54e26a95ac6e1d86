#include "app/font_preload.h"

#include <QFontDatabase>
#include <QStringList>

#ifdef BRIVELLO_FONT_PRELOAD
#include <fontconfig/fontconfig.h>

#include <system_error>
#endif

namespace {
// The preload under way; created, waited for and destroyed on the main thread.
FontPreload *g_running = nullptr;
} // namespace

FontPreload::FontPreload()
{
#ifdef BRIVELLO_FONT_PRELOAD
    try {
        m_worker = std::thread([this] {
            // The configuration files and font caches: Qt's font list calls FcInit() itself and
            // finds it done.
            FcInit();
            m_go.acquire();
            if (m_listFonts)
                QFontDatabase::families();
        });
    } catch (const std::system_error &) {
        return; // no worker: the fonts are read when first needed
    }
    g_running = this;
#endif
}

FontPreload::~FontPreload()
{
    finish();
}

void FontPreload::applicationReady()
{
    release(true);
}

void FontPreload::awaitRunning()
{
    if (g_running)
        g_running->finish();
}

void FontPreload::finish()
{
    if (g_running == this)
        g_running = nullptr;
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
