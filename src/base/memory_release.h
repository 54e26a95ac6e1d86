#pragma once

// Hands the memory a closed screen freed back to the system, once the event loop has run on
// (several calls before then release once). The C library keeps freed memory for the process
// and returns only what lies at the end of its heap: the freed widgets of a screen lie between
// records that stay (caches, the next screen), so without this every screen visited leaves its
// pages resident. Does nothing where the C library has no such call.
void releaseFreedMemoryLater();
