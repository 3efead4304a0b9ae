// The volume graph's diagnostic line: "[Info] : <message>" through the logging
// helper (log.h), cut to 255 bytes. Formats as printf does.
#pragma once

void loudplotNotify(const char* format, ...) __attribute__((format(printf, 1, 2)));
