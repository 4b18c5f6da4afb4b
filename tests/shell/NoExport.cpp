// A library that is not a plug-in: it lacks GetController.
extern "C" __attribute__((visibility("default"))) int ShellTestSomethingElse() {
    return 1;
}
