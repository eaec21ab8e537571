// A module for the tests of loading a shared object from bytes in memory.
extern "C" __attribute__((visibility("default"))) int TestModuleAnswer() { return 42; }
