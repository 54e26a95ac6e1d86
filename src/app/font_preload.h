#pragma once

#include <semaphore>
#include <thread>

// Reads the system's font configuration on a worker thread while the application object and the
// window are being set up, so that the first text the home screen lays out finds it read, or
// waits only for what is left of it.
// Created first thing in main(); fontconfig may be read before the application object exists,
// Qt's own font list only after it. Waits for its worker when finished, at the latest when
// destroyed, which must happen before the application object goes. Built without fontconfig
// (BRIVELLO_FONT_PRELOAD undefined) it starts no worker and every call returns at once.
class FontPreload
{
public:
    FontPreload();
    ~FontPreload();
    FontPreload(const FontPreload &) = delete;
    FontPreload &operator=(const FontPreload &) = delete;

    // The application object is up: the worker goes on to fill Qt's font list.
    void applicationReady();
    // Waits until the worker is done.
    void finish();
    // For the first text laid out: waits for the preload under way, if any, rather than reading
    // the fonts a second time beside it.
    static void awaitRunning();

private:
    void release(bool listFonts);

    std::binary_semaphore m_go{0};
    bool m_listFonts = false;
    bool m_released = false;
    std::thread m_worker;
};
