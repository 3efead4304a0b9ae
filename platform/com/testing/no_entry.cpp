// A loadable shared object without the entry points of a plug-in.
extern "C" __attribute__((visibility("default"))) int vzComTestNothing() { return 0; }
