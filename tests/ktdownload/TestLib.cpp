// The server library an upgrade installs in the tests: it tells its version.
extern "C" __attribute__((visibility("default"))) const char* OrvaneFileVersion(void) {
    return "2.0.0.0";
}
