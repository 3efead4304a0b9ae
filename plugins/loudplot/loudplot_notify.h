// The volume graph's own diagnostic line: "[Info] : <message>" to the system
// log (LOG_DEBUG), cut to 255 bytes. Formats as printf does.
#pragma once

void loudplotNotify(const char* format, ...) __attribute__((format(printf, 1, 2)));
