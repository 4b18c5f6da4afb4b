// A library that is no plug-in: it lacks GetController.
extern "C" int NotAController() {
    return 0;
}
