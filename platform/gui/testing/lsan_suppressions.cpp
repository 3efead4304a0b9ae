// Qt's platform integration keeps a D-Bus connection buffer for the life of
// the process; the leak checker would report it at exit.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
